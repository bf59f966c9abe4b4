// The hero's ways through the air and up walls on the real "Game" scene, placed
// by the test and then driven by keys only: off a roof into a glide, up into
// flight, over a low wall and up the climbing wall.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Vector3;
using Game::Character::CameraManager;
using ModeType = Game::Character::Modes::Type;

class AirOnTheGameScene : public ::testing::Test {
 protected:
  engine::Runtime rt;
  testing_support::LogCapture log;
  engine::SceneObject* hero = nullptr;
  AnimationController* controller = nullptr;
  CameraManager* cameras = nullptr;

  void SetUp() override {
    engine::Input::ReleaseAll();
    ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
    rt.StepFrames(10);
    hero = rt.world().Find("Player");
    ASSERT_NE(hero, nullptr);
    controller = hero->GetComponent<AnimationController>();
    cameras = CameraManager::Instance();
    ASSERT_NE(cameras, nullptr);
  }
  void TearDown() override {
    engine::Input::ReleaseAll();
    for (const auto& [level, line] : log.lines()) EXPECT_NE(level, engine::log::Level::Error) << line;
  }

  void Place(const Vector3& at, float yaw) {
    const engine::Quaternion r = engine::math::Euler(0, yaw, 0);
    hero->transform()->SetPositionAndRotation(at, r);
    auto* body = hero->GetComponent<engine::Rigidbody>();
    body->SetPosition(at);
    body->SetRotation(r);
    body->SetVelocity(Vector3(0));
    rt.StepFrames(10);
  }
  void Key(const char* k, bool down) { ASSERT_TRUE(engine::Input::InjectKey(k, down)) << k; }
  void Tap(const char* k) {
    Key(k, true);
    rt.StepFrames(3);
    Key(k, false);
  }
  Vector3 At() const { return hero->transform()->position(); }
  ModeType Mode() const { return cameras->GetCurrentCameraMode()->Type(); }
};

TEST_F(AirOnTheGameScene, WalkingOffTheTallBuildingGlidesDownWithTheFlyCamera) {
  // The tall building's roof is 20 m up; its north edge is at z = -9.
  Place(Vector3(-15, 20, -11), 0);
  ASSERT_TRUE(controller->AnimOnGround()) << "standing on the roof";
  const bool rigFlies = cameras->HasMode(ModeType::Fly);
  Key("W", true);
  bool glided = false, flyCameraWhileGliding = true;
  int frame = 0;
  for (; frame < 600; ++frame) {
    rt.StepFrames(1);
    // Off the roof the stick is let go: the glide carries the hero on along the street.
    if (!controller->AnimOnGround()) Key("W", false);
    if (controller->IsGliding()) {
      glided = true;
      if (rigFlies && Mode() != ModeType::Fly) flyCameraWhileGliding = false;
    }
    if (glided && controller->AnimOnGround()) break;
  }
  rt.StepFrames(10);
  EXPECT_TRUE(glided);
  EXPECT_TRUE(flyCameraWhileGliding) << "the rig has a fly mode, so a glide uses it";
  EXPECT_LT(frame, 600) << "and he lands";
  EXPECT_FALSE(controller->IsGliding());
  EXPECT_LT(At().y, 0.5f);
  EXPECT_GT(At().z, -9.0f) << "clear of the building";
  EXPECT_EQ(Mode(), ModeType::ThirdPerson) << "back on foot, back to the on-foot camera";
}

TEST_F(AirOnTheGameScene, FlyLookUpAndHoldForwardToRiseAhead) {
  const Vector3 start = At();
  rt.StepSeconds(1.0f);  // the rig settles behind the hero before it takes the look keys
  Tap("V");
  rt.StepFrames(5);
  ASSERT_TRUE(controller->IsSuperFlying());
  Key("I", true);
  rt.StepSeconds(0.6f);
  Key("I", false);
  ASSERT_GT(cameras->RigCamera->transform()->forward().y, 0.2f) << "the camera looks up";
  Key("W", true);
  rt.StepSeconds(2.0f);
  Key("W", false);
  rt.StepFrames(2);
  const Vector3 moved = At() - start;
  EXPECT_GT(moved.y, 2.0f) << "the camera looks up, so forward climbs";
  EXPECT_GT(moved.z, 3.0f);
  EXPECT_TRUE(controller->IsSuperFlying());
}

TEST_F(AirOnTheGameScene, JumpingAtTheLowWallVaultsOverIt) {
  // The 0.8 m wall stands across z = -40 east of Main Street; the hero walks at it facing -z.
  Place(Vector3(9, 0, -37.5f), 180);
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  Key("W", true);
  bool vaulted = false;
  float top = 0;
  for (int frame = 0; frame < 300; ++frame) {
    if (At().z < -38.6f && !vaulted) Key("Space", true);
    rt.StepFrames(1);
    Key("Space", false);
    vaulted = vaulted || controller->CurAnimState() == AnimState::Obstacle;
    top = std::max(top, At().y);
    if (At().z < -41.0f) break;
  }
  Key("W", false);
  rt.StepFrames(30);
  EXPECT_TRUE(vaulted);
  EXPECT_EQ(jumps, 0) << "a vault, not a jump";
  EXPECT_GT(top, 0.75f) << "over the top";
  EXPECT_LT(At().z, -40.2f) << "and down the far side";
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
  EXPECT_TRUE(hero->GetComponent<engine::CapsuleCollider>()->enabled());
}

TEST_F(AirOnTheGameScene, ClimbsTheTenMetreWallToItsTop) {
  // The climbing wall's face is at x = 11.5, its top 10 m up.
  Place(Vector3(10.9f, 0, -20), 90);
  Key("W", true);
  rt.StepFrames(6);
  Tap("Space");
  bool climbed = false;
  for (int frame = 0; frame < 900; ++frame) {
    rt.StepFrames(1);
    climbed = climbed || controller->IsWallClimbing();
    if (climbed && At().y > 9.5f && controller->AnimOnGround()) break;
  }
  Key("W", false);
  rt.StepFrames(20);
  EXPECT_TRUE(climbed);
  EXPECT_NEAR(At().y, 10.0f, 0.2f) << "standing on the wall's top";
  EXPECT_GT(At().x, 11.5f);
}

// The flight once more, as the game plays a recorded run and reports what came of it.
TEST(AirReplay, AFlightReplayedHeadlessEndsHighAndAhead) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("bayside-fly-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path replay = dir / "fly.json", dump = dir / "dump.json";
  std::ofstream(replay) << R"({ "events": [
      { "frame": 10, "key": "V", "down": true }, { "frame": 14, "key": "V", "down": false },
      { "frame": 70, "key": "I", "down": true }, { "frame": 106, "key": "I", "down": false },
      { "frame": 110, "key": "W", "down": true }, { "frame": 230, "key": "W", "down": false } ] })";
  const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + game.string() +
                          " --headless --scene Game --frames 240 --replay " + replay.string() + " --dump " +
                          dump.string() + " --prefs " + (dir / "prefs.db").string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove_all(dir);
  const engine::Json d = engine::Json::parse(text.str());
  bool found = false;
  for (const auto& o : d["objects"])
    if (o["path"] == "Player") {
      found = true;
      EXPECT_GT(o["position"][1].get<float>(), 2.0f);
      EXPECT_GT(o["position"][2].get<float>(), 3.0f);
    }
  EXPECT_TRUE(found);
}

}  // namespace
