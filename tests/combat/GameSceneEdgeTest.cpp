// The edge of the city block and the entity dummies, played on the real scene
// through the input layer only: running off the block ends on the dead plane
// under the sea, and a pistol shot at the self-exploding dummy blows it up.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/DamageCollider.h"
#include "combat/EffectDyingHitEntity.h"
#include "combat/Explosion.h"
#include "combat/TargetManager.h"
#include "combat/WeaponController.h"
#include "core/PoolManager.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "hero/Player.h"
#include "tests/player/TempPrefs.h"

namespace {

class GameSceneEdge : public ::testing::Test {
 protected:
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  Player* hero = nullptr;

  void SetUp() override {
    engine::Input::ReleaseAll();
    ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
    rt.StepFrames(80);  // past the camera's first second behind the hero
    engine::SceneObject* o = rt.world().Find("Player");
    ASSERT_NE(o, nullptr);
    hero = o->GetComponent<Player>();
    ASSERT_NE(hero, nullptr);
  }
  void TearDown() override { engine::Input::ReleaseAll(); }
  void Press(const char* key) {
    engine::Input::InjectKey(key, true);
    rt.StepFrames(2);
    engine::Input::InjectKey(key, false);
    rt.StepFrames(4);
  }
};

TEST_F(GameSceneEdge, RunningPastTheCitysEdgeEndsOnTheDeadPlaneNotInAnEndlessFall) {
  engine::SceneObject* plane = rt.world().Find("World Edge/Dead Plane");
  ASSERT_NE(plane, nullptr);
  // Past the city's east wall (x = 750) there is no ground and no seabed: backwards off the edge.
  const engine::Vector3 beyond(757, 0.1f, -250);
  hero->transform()->SetPositionAndRotation(beyond, engine::math::Euler(0, 270, 0));
  if (auto* body = hero->GetComponent<engine::Rigidbody>()) body->SetPosition(beyond);
  engine::Input::InjectKey("S", true);
  for (int frame = 0; frame < 1500 && !hero->Dead; ++frame) rt.Step();
  engine::Input::InjectKey("S", false);
  ASSERT_TRUE(hero->Dead) << "still alive at " << hero->transform()->position().y;
  EXPECT_GT(hero->transform()->position().x, 750.f) << "he went over the edge";
  // The fall onto it knocks him down first, so the plate's hurt reaches him through his ragdoll.
  EXPECT_EQ(hero->LastHitOwner.Get(), plane->GetComponent<DamageCollider>())
      << "and the plate under the sea killed him";
}

TEST_F(GameSceneEdge, APistolShotBlowsTheSelfExplodingDummyUp) {
  engine::SceneObject* dummy = rt.world().Find("Entity Dummies/Self Exploding Dummy");
  ASSERT_NE(dummy, nullptr);
  auto* exploder = dummy->GetComponent<EffectDyingHitEntity>();
  // The weapon panel, and its pistol button (the third of the top row).
  Press("Tab");
  engine::Input::InjectTouch(0, engine::TouchPhase::Began, engine::Vector2(720, 433));
  rt.StepFrames(2);
  engine::Input::InjectTouch(0, engine::TouchPhase::Ended, engine::Vector2(720, 433));
  rt.StepFrames(2);
  EXPECT_EQ(hero->GetComponent<WeaponController>()->CurrentSlotIndex(), 2);
  EXPECT_EQ(engine::Input::cursorLockState(), engine::CursorLockMode::Locked)
      << "the pick gives the mouse the panel freed back to the camera";
  // From the west side of the street, where the dummies by it stand clear of the line; aiming looks
  // over his shoulder, and the look keys turn the crosshair's home point onto the dummy.
  const engine::Vector3 west(-6, 0, 0);
  hero->transform()->SetPosition(west);
  auto* body = hero->GetComponent<engine::Rigidbody>();
  body->SetPosition(west);
  body->SetVelocity(engine::Vector3(0));
  rt.StepFrames(30);
  engine::Input::InjectKey("R", true);
  rt.StepFrames(20);
  auto* aim = Game::Character::CharacterController::TargetManager::Instance();
  ASSERT_NE(aim, nullptr);
  constexpr float Close = 1.0f * engine::math::Deg2Rad;
  bool onTarget = false;
  for (int frame = 0; frame < 300 && !onTarget; ++frame) {
    const engine::Ray ray = aim->GetCameraScreenPointToRay();
    const engine::Vector3 want = engine::math::Normalize(dummy->transform()->position() - ray.origin);
    const float yaw = std::atan2(want.x, want.z) - std::atan2(ray.direction.x, ray.direction.z);
    const float pitch = std::asin(want.y) - std::asin(ray.direction.y);
    onTarget = std::fabs(yaw) < Close && std::fabs(pitch) < Close;
    engine::Input::InjectKey("J", yaw < -Close);
    engine::Input::InjectKey("L", yaw > Close);
    engine::Input::InjectKey("I", pitch > Close);
    engine::Input::InjectKey("K", pitch < -Close);
    rt.Step();
  }
  for (const char* key : {"J", "L", "I", "K"}) engine::Input::InjectKey(key, false);
  ASSERT_TRUE(onTarget) << "the crosshair never reached the dummy";
  rt.StepFrames(40);
  engine::Input::InjectKey("F", true);
  for (int frame = 0; frame < 400 && !exploder->Dead; ++frame) rt.Step();
  engine::Input::InjectKey("F", false);
  ASSERT_TRUE(exploder->Dead);
  EXPECT_FALSE(dummy->activeSelf());
  ASSERT_NE(exploder->DeadEffect(), nullptr);
  // The blast did its work within the death and is parked in its pool again.
  EXPECT_NE(PoolManager::Instance()->FindPool("SelfExplosion"), nullptr);
  EXPECT_FALSE(exploder->DeadEffect()->gameObject()->activeSelf());
  EXPECT_FALSE(hero->Dead) << "the blast is far from the hero";
}

}  // namespace
