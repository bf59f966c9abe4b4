// The rope on the city scene, driven by keys only: the hero faces a building,
// the player looks up a little and fires the rope at its wall.
#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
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

void Hold(engine::Runtime& rt, const char* key, int frames) {
  engine::Input::InjectKey(key, true);
  rt.StepFrames(frames);
  engine::Input::InjectKey(key, false);
  rt.StepFrames(1);
}

TEST(RopeOnTheGameScene, FiringAtABuildingFliesTheHeroOntoItsWall) {
  engine::Runtime rt;
  testing_support::LogCapture log;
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
  body->SetPosition(start);
  body->SetRotation(west);
  rt.StepSeconds(0.5f);
  Hold(rt, "I", 24);

  Hold(rt, "T", 3);
  ASSERT_TRUE(controller->IsRopeFlying()) << "the rope caught the wall";
  const AnimationController::RopeTarget aimed = controller->CurrentRopeTarget();
  EXPECT_NEAR(aimed.point.x, WallX, 0.05f);
  EXPECT_NEAR(aimed.normal.x, 1, 1e-3f);

  bool flew = false, flyCamera = false;
  for (int i = 0; i < 300 && controller->IsRopeFlying(); ++i) {
    rt.StepFrames(1);
    if (controller->RopeState() == RopeShootState::Flying) {
      flew = true;
      if (CameraMode* mode = cameras->GetCurrentCameraMode()) flyCamera = flyCamera || mode->Type() == Type::Fly;
    }
  }
  ASSERT_FALSE(controller->IsRopeFlying());
  EXPECT_TRUE(flew);
  if (cameras->HasMode(Type::Fly)) EXPECT_TRUE(flyCamera) << "the rig flies with him";
  EXPECT_EQ(controller->CurAnimState(), AnimState::WallClimb);
  const Vector3 at = hero->transform()->position();
  EXPECT_NEAR(at.x, WallX + 0.5f, 0.05f) << "half a metre off the wall";
  EXPECT_GT(at.y, 1.0f) << "up on the wall";
  EXPECT_LT(engine::math::Dot(hero->transform()->forward(), Vector3(-1, 0, 0)), 1.001f);
  EXPECT_GT(engine::math::Dot(hero->transform()->forward(), Vector3(-1, 0, 0)), 0.99f) << "facing the wall";

  rt.StepSeconds(1.0f);
  EXPECT_EQ(controller->CurAnimState(), AnimState::WallClimb) << "still on the wall a second later";
  EXPECT_NEAR(hero->transform()->position().x, WallX + 0.5f, 0.3f);
  if (CameraMode* mode = cameras->GetCurrentCameraMode()) EXPECT_NE(mode->Type(), Type::Fly) << "back on foot";
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

}  // namespace
