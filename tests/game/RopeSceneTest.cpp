// The rope on the city scene, driven by keys only: the hero faces a building,
// the player looks up a little and fires the rope at its wall.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "camera/CameraManager.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/Rope.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Vector3;
using Game::Character::CameraManager;
using Game::Character::Modes::Type;

// The east face of "Building Mid" (data/scenes/Game.json).
constexpr float WallX = -9.0f;

// Takes frames + 1 steps in all: the last one runs with the key already up, so the game sees the
// release before the caller goes on.
void Hold(engine::Runtime& rt, const char* key, int frames) {
  engine::Input::InjectKey(key, true);
  rt.StepFrames(frames);
  engine::Input::InjectKey(key, false);
  rt.StepFrames(1);
}

// Runs the game in process, so the rope's state and the camera mode can be read between frames;
// the replayed run below sees only the final dump.
TEST(RopeOnTheGameScene, FiringAtABuildingFliesTheHeroOntoItsWall) {
  engine::Runtime rt;
  // Capturing starts before the scene loads, so the error count at the end covers the loading too.
  testing_support::LogCapture log;
  // Key state is static and outlives a Runtime, so keys left down by an earlier test are cleared
  // first.
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  rt.StepFrames(10);
  engine::SceneObject* hero = rt.world().Find("Player");
  ASSERT_NE(hero, nullptr);
  auto* controller = hero->GetComponent<AnimationController>();
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(controller->Rope(), nullptr) << "the hero's template carries the rope";
  CameraManager* cameras = CameraManager::Instance();
  ASSERT_NE(cameras, nullptr);

  // Placed 7 m in front of the building, facing it; the camera settles behind him.
  const Vector3 start(-2, 0, 15);
  const engine::Quaternion west = engine::math::Euler(0, -90, 0);
  hero->transform()->SetPositionAndRotation(start, west);
  auto* body = hero->GetComponent<engine::Rigidbody>();
  // The body gets the same pose as the transform, so that the two agree when the next step runs.
  body->SetPosition(start);
  body->SetRotation(west);
  rt.StepSeconds(0.5f);
  Hold(rt, "I", 24);

  Hold(rt, "T", 3);
  ASSERT_TRUE(controller->IsRopeFlying()) << "the rope caught the wall";
  // The wall's east face looks along +X, back at the hero, hence a normal x of 1.
  const AnimationController::RopeTarget aimed = controller->CurrentRopeTarget();
  EXPECT_NEAR(aimed.point.x, WallX, 0.05f);
  EXPECT_NEAR(aimed.normal.x, 1, 1e-3f);

  bool flew = false, flyCamera = false;
  // The cap of 300 frames keeps a flight that never ends from hanging the test; the assertion
  // after the loop tells the two ways out apart.
  for (int i = 0; i < 300 && controller->IsRopeFlying(); ++i) {
    rt.StepFrames(1);
    if (controller->RopeState() == RopeShootState::Flying) {
      flew = true;
      // Once seen, the fly mode stays recorded, even if the camera has switched back by the last
      // pass.
      if (CameraMode* mode = cameras->GetCurrentCameraMode()) flyCamera = flyCamera || mode->Type() == Type::Fly;
    }
  }
  ASSERT_FALSE(controller->IsRopeFlying());
  EXPECT_TRUE(flew);
  if (cameras->HasMode(Type::Fly)) {
    EXPECT_TRUE(flyCamera) << "the rig flies with him";
  }
  EXPECT_EQ(controller->CurAnimState(), AnimState::WallClimb);
  const Vector3 at = hero->transform()->position();
  // With the wall at -9 this accepts x from -8.55 to -8.45.
  EXPECT_NEAR(at.x, WallX + 0.5f, 0.05f) << "half a metre off the wall";
  EXPECT_GT(at.y, 1.0f) << "up on the wall";
  // The dot of two unit vectors is at most 1, so this bound only leaves room for rounding; the
  // 0.99 below allows about 8 degrees off the wall.
  EXPECT_LT(engine::math::Dot(hero->transform()->forward(), Vector3(-1, 0, 0)), 1.001f);
  EXPECT_GT(engine::math::Dot(hero->transform()->forward(), Vector3(-1, 0, 0)), 0.99f) << "facing the wall";

  rt.StepSeconds(1.0f);
  EXPECT_EQ(controller->CurAnimState(), AnimState::WallClimb) << "still on the wall a second later";
  EXPECT_NEAR(hero->transform()->position().x, WallX + 0.5f, 0.3f);
  if (CameraMode* mode = cameras->GetCurrentCameraMode()) {
    EXPECT_NE(mode->Type(), Type::Fly) << "back on foot";
  }
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

// The same shot as a scripted run of the game itself, from the hero's start:
// the camera turned left toward the building (J), a look up (I), the rope (T).
TEST(RopeOnTheGameScene, AReplayedShotLeavesTheHeroOnTheBuildingsWall) {
  const std::string game = std::string(BAYSIDE_BINARY_DIR) + "/app/bayside";
  if (!std::filesystem::exists(game)) GTEST_SKIP() << "bayside is not built";
  const auto dir = std::filesystem::temp_directory_path();
  // The process id keeps test processes running at the same time from sharing files.
  const std::string tag = std::to_string(::getpid());
  const auto replay = dir / ("bayside-rope-replay-" + tag + ".json");
  const auto dump = dir / ("bayside-rope-dump-" + tag + ".json");
  const auto prefs = dir / ("bayside-rope-prefs-" + tag + ".db");
  // The temporary stream closes at the end of this statement, so the replay is fully written
  // before the game starts.
  std::ofstream(replay) << R"({ "events": [
      { "frame": 60, "key": "J", "down": true }, { "frame": 80, "key": "J", "down": false },
      { "frame": 90, "key": "I", "down": true }, { "frame": 100, "key": "I", "down": false },
      { "frame": 110, "key": "T", "down": true }, { "frame": 114, "key": "T", "down": false } ] })";
  const std::string cmd = "\"" + game + "\" --headless --scene Game --frames 240 --replay \"" + replay.string() +
                          "\" --dump \"" + dump.string() + "\" --prefs \"" + prefs.string() + "\" > /dev/null 2>&1";
  // A failed run returns here, before the removals, so the replay stays on disk for the printed
  // command.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dump);
  // With exceptions off, an empty or broken dump gives a discarded value, which fails the
  // is_object check after the files are removed.
  const engine::Json d = engine::Json::parse(in, nullptr, false);
  std::filesystem::remove(replay);
  std::filesystem::remove(dump);
  std::filesystem::remove(prefs);
  ASSERT_TRUE(d.is_object() && d.contains("objects"));
  const engine::Json* player = nullptr;
  for (const auto& o : d["objects"])
    if (o.value("path", "") == "Player") player = &o;
  ASSERT_NE(player, nullptr);
  const auto& p = (*player)["position"];
  // He arrives half a metre off the wall; the wall climb then holds him against it.
  EXPECT_GE(p[0].get<float>() - WallX, 0.25f) << "not inside the wall";
  // Together the two bounds accept x from -8.75 to -8.45.
  EXPECT_LE(p[0].get<float>() - WallX, 0.55f) << "on the wall";
  EXPECT_GT(p[1].get<float>(), 2.0f) << "up on it";
  // DeltaAngle compares headings across the wrap, so a yaw written as -90 passes as well as 270.
  EXPECT_NEAR(engine::math::DeltaAngle((*player)["rotation"][1].get<float>(), 270), 0, 1) << "facing it";
}

}  // namespace
