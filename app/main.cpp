// bayside: the game. Without a window system (or with --headless) it runs the
// scene loop at a fixed 1/60 s frame delta, for tests and scripted play.
//
// Exit codes: 0 the run ended (its frames ran out, the game quit, the window was
// closed, or SIGINT / SIGTERM arrived: the quit hooks ran and --dump and
// --screenshot were written); 1 a --dump or --screenshot could not be written at
// the end; 2 the command line or the data was refused before play began.
#include "app/Options.h"
#include "app/Replay.h"
#include "app/StartChecks.h"
#include "engine/app/Application.h"
#include "engine/channel/DesktopChannel.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Dump.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#if BAYSIDE_HAS_ENGINE_RENDER
#include "engine/render/Image.h"
#include "engine/render/RenderService.h"
#endif
#if BAYSIDE_HAS_ENGINE_INPUT
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/InputService.h"
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>

namespace {

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

// Refuses a replay that presses a button the game has no name for: it would
// press nothing and the run would not show why.
void CheckReplayButtons(const bayside::Replay& replay, engine::Runtime& runtime) {
#if BAYSIDE_HAS_ENGINE_INPUT
  std::vector<std::string> bound;
  if (auto* input = runtime.GetService<engine::InputService>())
    for (const auto& b : input->bindings().buttons()) bound.push_back(b.name);
  if (bound.empty()) return;  // no bindings: nothing to check against
  const std::set<std::string, std::less<>> known(bound.begin(), bound.end());
  replay.CheckButtons(
      [&](std::string_view name) { return known.count(name) || engine::CrossPlatformInput::ButtonExists(name); },
      Join(bound));
#else
  (void)replay;
  (void)runtime;
#endif
}

std::string EndedBy(int signal, bool quit) {
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGINT) return "SIGINT";
  return quit ? "quit" : "frames";
}

}  // namespace

int main(int argc, char** argv) {
  bayside::Options opt;
  try {
    opt = bayside::ParseOptions(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bayside: %s\n%s", e.what(), bayside::Usage());
    return 2;
  }
  if (opt.help) {
    std::fputs(bayside::Usage(), stdout);
    return 0;
  }
  if (opt.headless && opt.frames < 0) {
    // Nothing on screen and no end in sight: say so before anything else.
    std::printf("bayside: running headless%s until it quits; Ctrl-C to stop\n",
                opt.noWindowSystem ? " (no window system)" : "");
    std::fflush(stdout);
  }

  if (!opt.dataDir.empty()) {
    if (const std::string why = bayside::CheckDataFolder(opt.dataDir); !why.empty()) {
      std::fprintf(stderr, "bayside: --data %s: %s\n", opt.dataDir.c_str(), why.c_str());
      return 2;
    }
    engine::app::Application::SetDataPath(opt.dataDir);
  }

  // Every bad file is reported, not just the first.
  bool refused = false;
  auto check = [&](const char* option, const std::string& path, std::string (*fn)(const std::string&)) {
    if (path.empty()) return;
    if (const std::string why = fn(path); !why.empty()) {
      std::fprintf(stderr, "bayside: %s %s: %s\n", option, path.c_str(), why.c_str());
      refused = true;
    }
  };
  check("--dump", opt.dumpFile, &bayside::CheckOutputFile);
  check("--screenshot", opt.screenshotFile, &bayside::CheckOutputFile);
  check("--prefs", opt.prefsFile, &bayside::CheckPrefsFile);
  if (refused) return 2;

  std::optional<bayside::Replay> replay;
  if (!opt.replayFile.empty()) {
    try {
      replay = bayside::Replay::Load(opt.replayFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bayside: %s\n", e.what());
      return 2;
    }
  }

  // From here on Ctrl-C and SIGTERM end play the way quitting does.
  engine::app::Application::QuitOnTerminationSignals();

  using engine::channel::RewardOutcome;
  engine::channel::DesktopChannel::SetRewardOutcome(opt.ads == "fail"    ? RewardOutcome::Failed
                                                    : opt.ads == "close" ? RewardOutcome::Closed
                                                                         : RewardOutcome::Paid);

  engine::RuntimeOptions ro;
  ro.headless = opt.headless;
  ro.prefsPath = opt.prefsFile;
  ro.seed = opt.seed;
  int rc = 0;
  try {
    engine::Runtime runtime(ro);
    const std::string scene = opt.scene.empty() ? bayside::DefaultScene() : opt.scene;
    if (!engine::SceneManager::Exists(scene)) {
      const std::string& data = engine::app::Application::DataPath();
      std::fprintf(stderr, "bayside: no scene named \"%s\" in %s/scenes; the scenes are: %s\n", scene.c_str(),
                   data.c_str(), Join(bayside::ScenesIn(data)).c_str());
      return 2;
    }
    engine::SceneManager::LoadNow(scene);
    if (replay) {
      try {
        CheckReplayButtons(*replay, runtime);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "bayside: %s\n", e.what());
        return 2;
      }
    }
    bool windowed = false;
#if BAYSIDE_HAS_ENGINE_RENDER
    if (auto* r = engine::render::RenderService::Instance()) windowed = r->hasWindow();
#endif
    // Play in a window follows the wall clock; a counted run keeps the fixed
    // delta so that it renders the same frames every time.
    const bool realTime = windowed && opt.frames < 0;
    engine::Stopwatch clock;
    for (int frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
      if (replay) replay->Apply(frame);
      float delta = -1;
      if (realTime) {
        delta = frame == 0 ? 1.0f / 60.0f : static_cast<float>(std::min(clock.ElapsedSeconds(), 0.1));
        clock.Restart();
      }
      runtime.Step(delta);
      if (runtime.quitRequested()) break;
    }
    const bool quit = runtime.quitRequested();
    runtime.Quit();

    // Both outputs are attempted: one failing does not cost the other.
    if (!opt.screenshotFile.empty()) {
#if BAYSIDE_HAS_ENGINE_RENDER
      if (!engine::render::CaptureScreenshot(opt.screenshotFile)) {
        std::fprintf(stderr, "bayside: --screenshot %s: not written (%s)\n", opt.screenshotFile.c_str(),
                     windowed ? "the frame could not be read or saved" : "a screenshot needs a window");
        rc = 1;
      }
#else
      std::fprintf(stderr, "bayside: this build has no renderer for --screenshot\n");
      rc = 1;
#endif
    }
    if (!opt.dumpFile.empty()) {
      engine::Json dump = engine::scene::DumpWorld();
      dump["timeScale"] = engine::Time::timeScale();
      dump["endedBy"] = EndedBy(engine::app::Application::QuitSignal(), quit);
      errno = 0;
      std::ofstream out(opt.dumpFile);
      if (out) out << dump.dump(2) << "\n";
      out.close();
      if (!out) {
        std::fprintf(stderr, "bayside: --dump %s: not written (%s)\n", opt.dumpFile.c_str(),
                     errno ? std::strerror(errno) : "write failed");
        rc = 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bayside: %s\n", e.what());
    return 2;
  }
  return rc;
}
