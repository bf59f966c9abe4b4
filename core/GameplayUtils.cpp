#include "core/GameplayUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "core/SoundManager.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/render/Image.h"
#include "engine/time/Time.h"

bool GameplayUtils::OnPause() { return engine::Time::timeScale() == 0.f; }

int GameplayUtils::PauseHolds() { return sharedHolds_ + static_cast<int>(ownHolds_.size()); }

void GameplayUtils::Hold() {
  if (engine::Time::timeScale() > 0.f) _currentTimeScale = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  Game::Managers::SoundManager::instance().SetGameSoundMuted(true);
  // Nothing is collected here: the game keeps no garbage-collected heap, and
  // what a pause frees is freed by its owners at once.
}

void GameplayUtils::LetGo() {
  if (PauseHolds() > 0) return;
  Game::Managers::SoundManager::instance().SetGameSoundMuted(false);
  engine::Time::SetTimeScale(_currentTimeScale);
}

void GameplayUtils::PauseGame() {
  ++sharedHolds_;
  Hold();
}

void GameplayUtils::ResumeGame() {
  if (sharedHolds_ == 0) {
    engine::log::Warning("GameplayUtils: a resume without a pause to match is ignored ({} other holds)",
                         PauseHolds());
    return;
  }
  --sharedHolds_;
  LetGo();
}

GameplayUtils::PauseHold GameplayUtils::HoldPause() {
  // Ids are not reused before the counter wraps, so a hold voided by
  // ReleaseAllPauses never lets go of a later one.
  if (++lastHold_ == 0) lastHold_ = 1;
  ownHolds_.push_back(lastHold_);
  Hold();
  return lastHold_;
}

void GameplayUtils::ReleasePause(PauseHold& hold) {
  const PauseHold released = hold;
  hold = 0;
  const auto it = std::find(ownHolds_.begin(), ownHolds_.end(), released);
  if (released == 0 || it == ownHolds_.end()) {
    engine::log::Warning("GameplayUtils: a release of pause hold {} that is not held is ignored", released);
    return;
  }
  ownHolds_.erase(it);
  LetGo();
}

void GameplayUtils::ReleaseAllPauses() {
  sharedHolds_ = 0;
  ownHolds_.clear();
  LetGo();
}

std::string GameplayUtils::ScreenshotPath(int superSize, std::int64_t fileTime) {
  using namespace engine::filetime;
  // The clock counts local wall time as if it were UTC, so the UTC calendar of
  // its seconds is the local date and time.
  const std::time_t when =
      static_cast<std::time_t>(fileTime / TicksPerSecond - FromLocal(1970, 1, 1, 0, 0, 0) / TicksPerSecond);
  std::tm local{};
  gmtime_r(&when, &local);
  char stamp[32];
  // "hh" of the stamp is the 12-hour clock: 13:05 is 01.
  std::strftime(stamp, sizeof stamp, "%y%m%d-%I%M%S", &local);
  return fmt::format("{}/screen-{}x{}-{}.png", engine::app::Application::PersistentDataPath(),
                     engine::app::Application::ScreenWidth() * superSize,
                     engine::app::Application::ScreenHeight() * superSize, stamp);
}

void GameplayUtils::PerformScreenshot(int superSize) {
  const std::string path = ScreenshotPath(superSize, engine::filetime::Now());
  if (!engine::render::CaptureScreenshot(path, superSize)) {
    engine::log::Warning("GameplayUtils: no screenshot could be written to {}", path);
    return;
  }
  engine::log::Info("Screenshot saved to location: {}", path);
}
