// The city scene's touch controls in play: the keyboard and the on-foot stick
// drive the same movement axes, and flying switches the hero's controls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/reflect/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "tests/testing/Testing.h"
#include "ui/ControlsPanelManager.h"
#include "ui/SubPanelsController.h"

namespace {

namespace fs = std::filesystem;
using Game::GlobalComponent::ControlsPanelManager;
using Game::GlobalComponent::ControlsType;
using Game::GlobalComponent::SubPanelsController;

// The hero's position at the end of a headless run of the city with a replay.
bool HeroAfter(int frames, const fs::path& replay, engine::Vector3& out) {
  const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  const fs::path dump = fs::temp_directory_path() /
                        ("bayside-touch-" + std::to_string(::getpid()) + "-" + std::to_string(frames) + ".json");
  const std::string cmd = "\"" + game.string() + "\" --headless --scene Game --frames " + std::to_string(frames) +
                          " --replay \"" + replay.string() + "\" --dump \"" + dump.string() + "\" > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << cmd;
    return false;
  }
  std::ifstream in(dump);
  const engine::Json j = engine::Json::parse(in);
  fs::remove(dump);
  for (const auto& o : j["objects"])
    if (o["path"] == "Player") {
      out = {o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()};
      return true;
    }
  ADD_FAILURE() << "no Player in the dump";
  return false;
}

TEST(TouchControlsScene, WHeldRunsTheHeroAheadThenTheStickDraggedDownByTouchBringsHimBack) {
  const fs::path replay = fs::temp_directory_path() / ("bayside-touch-" + std::to_string(::getpid()) + ".json");
  // The on-foot stick rests at (187, 187) on a 1280x720 screen: the finger lands
  // there, the ring follows it, and pulling 120 pixels down is past the stick's range.
  std::ofstream(replay) << R"({ "events": [
      { "frame": 5, "key": "W", "down": true }, { "frame": 95, "key": "W", "down": false },
      { "frame": 120, "touch": 0, "phase": "began", "x": 187, "y": 187 },
      { "frame": 122, "touch": 0, "phase": "moved", "x": 187, "y": 147 },
      { "frame": 124, "touch": 0, "phase": "moved", "x": 187, "y": 107 },
      { "frame": 126, "touch": 0, "phase": "moved", "x": 187, "y": 67 },
      { "frame": 270, "touch": 0, "phase": "ended", "x": 187, "y": 67 } ] })";
  engine::Vector3 start, ahead, back;
  ASSERT_TRUE(HeroAfter(2, replay, start));
  ASSERT_TRUE(HeroAfter(115, replay, ahead));
  ASSERT_TRUE(HeroAfter(270, replay, back));
  fs::remove(replay);
  EXPECT_GT(ahead.z - start.z, 3.0f) << "W runs him forward, away from the camera";
  EXPECT_LT(back.z - ahead.z, -3.0f) << "the stick pulled toward the camera runs him back";
  EXPECT_NEAR(back.x, start.x, 1.0f) << "straight back, not sideways";
}

TEST(TouchControlsScene, TakingOffShowsTheFlyingControlsAndResurrectionTheOnFootOnes) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  rt.StepFrames(10);
  ControlsPanelManager* panels = ControlsPanelManager::Instance();
  ASSERT_NE(panels, nullptr);
  auto* hero = panels->activePanel() ? dynamic_cast<SubPanelsController*>(panels->activePanel()) : nullptr;
  ASSERT_NE(hero, nullptr) << "the hero's panel is open";
  auto* player = rt.world().Find("Player")->GetComponent<Player>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(hero->currentPanelIndex, 0);
  // Super flight is a power the hero may not have yet; this one has it.
  auto* locomotion = player->GetComponent<AnimationController>();
  ASSERT_NE(locomotion, nullptr);
  locomotion->useSuperFly = true;

  engine::Input::InjectKey("V", true);
  rt.StepFrames(3);
  engine::Input::InjectKey("V", false);
  rt.StepSeconds(0.5f);
  ASSERT_TRUE(player->IsFlying());
  EXPECT_EQ(hero->currentPanelIndex, 1);
  EXPECT_TRUE(engine::CrossPlatformInput::AxisExists("Vertical")) << "the flying stick moves him";

  player->Resurrect();
  EXPECT_EQ(hero->currentPanelIndex, 0);
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

}  // namespace
