// The dead, shop and empty camera modes on the smallest rig.
#include <cmath>

#include "RigFixture.h"
#include "camera/Config/DeadConfig.h"
#include "camera/Modes/DeadCameraMode.h"
#include "engine/math/Vectors.h"
#include "engine/object/Transform.h"

namespace {

using namespace camera_test;
using Game::Character::Config::DeadConfig;
using Game::Character::Modes::DeadCameraMode;
using Game::Character::Modes::EmptyCameraMode;
using Game::Character::Modes::ShopCameraMode;

// Zero is along +z and a quarter turn toward +x is pi / 2. The result jumps from pi to -pi, so
// differences between two yaws may need a full turn added.
float Yaw(const engine::Camera* c) {
  const Vector3 f = c->transform()->forward();
  return std::atan2(f.x, f.z);
}

// The camera starts 6 away and the configured distance is 2, so the expected distance tells which
// of the two the mode used.
struct DeadCase {
  const char* name;
  bool collision;
  float expectedDistance;  // after 2 s
};

class DeadMode : public RigFixture, public ::testing::WithParamInterface<DeadCase> {};

// The camera circles at 0.5 rad per second of game time, looking down 50
// degrees, and stands still while paused. With collision it eases to the
// configured distance; without, it keeps the distance it was switched on at.
TEST_P(DeadMode, CirclesTheBodyOnGameTime) {
  camera->transform()->SetPosition(Vector3(0, 0, -6));
  engine::SceneObject* o = rt.world().CreateObject("Dead", root->transform());
  DeadConfig* config = o->AddComponent<DeadConfig>();
  DeadCameraMode* dead = o->AddComponent<DeadCameraMode>();
  // The values are set before the manager is made, because making it switches the mode on and
  // fixes the starting distance.
  config->SetBool("Default", "Collision", GetParam().collision);
  config->SetVector3("Default", "TargetOffset", Vector3(0, 0, 0));
  config->SetFloat("Default", "Distance", 2);
  MakeManager(dead);
  EXPECT_NEAR(dead->targetDistance, 6, 0.05f) << "the orbit starts where the camera was";
  // One frame puts the camera on its orbit before the first yaw is taken.
  Frames(1);
  const float yaw0 = Yaw(camera);
  Frames(60);
  float turned = Yaw(camera) - yaw0;
  // Going from 3.0 to -2.783 reads as -5.783; adding a full turn gives the true 0.5.
  if (turned < 0) turned += 2 * 3.14159265f;
  EXPECT_NEAR(turned, 0.5f, 0.02f);
  // Looking down 50 degrees means a forward y of -sin 50, about -0.766, wherever the camera is on
  // its circle.
  EXPECT_NEAR(camera->transform()->forward().y, -std::sin(50 * 3.14159265f / 180), 1e-3);
  Frames(60);
  EXPECT_NEAR(engine::math::Distance(camera->transform()->position(), target->transform()->position()),
              GetParam().expectedDistance, 0.1f);

  // Frames still run at scale 0 but game time stands still, so any movement here would come from
  // counting frames.
  engine::Time::SetTimeScale(0);
  const Vector3 still = camera->transform()->position();
  Frames(30);
  EXPECT_LT(engine::math::Distance(camera->transform()->position(), still), 1e-4f) << "paused: no turning";
  EXPECT_EQ(camera->fieldOfView, 60);

  // Time runs again before the body is destroyed, so the camera holding still is due to the
  // missing target and not to the pause.
  engine::Time::SetTimeScale(1);
  rt.world().DestroyImmediate(target);
  Frames(30);
  EXPECT_LT(engine::math::Distance(camera->transform()->position(), still), 1e-4f) << "the body gone: holds still";
}

INSTANTIATE_TEST_SUITE_P(Modes, DeadMode,
                         ::testing::Values(DeadCase{"WithCollision", true, 2}, DeadCase{"WithoutCollision", false, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each frame leaves 99 percent of the distance, so after 60 frames 0.99^60, about 0.547, remains
// and about 0.453 is covered. The share is counted per frame, not per second, and never reaches
// the whole.
TEST_F(RigFixture, ShopCameraCoversOnePercentOfTheRemainingWayPerFrameAndIgnoresConfigurations) {
  target->transform()->SetPosition(Vector3(0, 1, 0));
  camera->transform()->SetPosition(Vector3(0, 1, -20));
  ShopCameraMode* shop = AddMode<ShopCameraMode>("Shop");
  MakeManager(shop);
  engine::SceneObject* finder = shop->positionFinder.Get();
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(finder->name, "Position Finder");
  const Vector3 spot = finder->transform()->position();
  // The item stands at (0, 1, 0), so the spot is (-2, 1, 0), about 20.1 from the camera's start.
  EXPECT_LT(engine::math::Distance(spot, Vector3(-2, 1, 0)), 1e-4f) << "two units to the item's left";
  const float start = engine::math::Distance(CameraPos(), spot);
  shop->SetCameraConfigMode("Aim");  // callers that always pick a configuration change nothing
  Frames(60);
  const float covered = 1 - engine::math::Distance(CameraPos(), spot) / start;
  EXPECT_NEAR(covered, 1 - std::pow(0.99f, 60.f), 0.01f);
  EXPECT_GT(engine::math::Distance(CameraPos(), spot), 0.f) << "never quite there";
  const Vector3 toItem = engine::math::Normalize(target->transform()->position() - spot);
  EXPECT_GT(engine::math::Dot(camera->transform()->forward(), toItem), 0.f) << "turning toward the item";
}

TEST_F(RigFixture, EmptyModeLeavesTheCameraWhereSomethingElsePutsIt) {
  EmptyCameraMode* empty = AddMode<EmptyCameraMode>("Empty");
  MakeManager(empty);
  // The manager gets two frames to start up before the camera is moved from outside. The exact
  // comparison after 30 more frames then catches even a small write to the position.
  Frames(2);
  camera->transform()->SetPosition(Vector3(3, 4, 5));
  Frames(30);
  EXPECT_EQ(CameraPos(), Vector3(3, 4, 5));
}

}  // namespace
