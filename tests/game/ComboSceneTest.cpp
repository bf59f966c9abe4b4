// Kill combos on the city scene: the hero takes the rifle and shoots the three
// weak dummies one after another; the third quick kill shows "X3 COMBO with
// Rifle" on the meter, and the meter empties once the window has passed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/HitEntity.h"
#include "combat/RangedWeapon.h"
#include "combat/TargetManager.h"
#include "combat/WeaponController.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/math/Vectors.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "hero/ComboManager.h"

namespace {

using Game::Character::CharacterController::TargetManager;

class ComboScene : public ::testing::Test {
 protected:
  engine::Runtime rt;
  WeaponController* weapons = nullptr;
  TargetManager* aim = nullptr;

  void SetUp() override {
    engine::Input::ReleaseAll();
    ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
    rt.StepFrames(10);
    engine::SceneObject* hero = rt.world().Find("Player");
    ASSERT_NE(hero, nullptr);
    weapons = hero->GetComponent<WeaponController>();
    aim = TargetManager::Instance();
    ASSERT_NE(weapons, nullptr);
    ASSERT_NE(aim, nullptr);
  }
  void TearDown() override { engine::Input::ReleaseAll(); }
  void Press(const char* key) {
    engine::Input::InjectKey(key, true);
    rt.StepFrames(2);
    engine::Input::InjectKey(key, false);
    rt.StepFrames(2);
  }
  HitEntity* Dummy(const std::string& name) {
    engine::SceneObject* o = rt.world().Find("Combo Dummies/" + name);
    return o ? o->GetComponent<HitEntity>() : nullptr;
  }
  // What the crosshair points at now.
  engine::SceneObject* UnderCrosshair() {
    const engine::Ray ray = aim->GetCameraScreenPointToRay();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray.origin, ray.direction, hit, 200, aim->ShootingLayerMask)) return nullptr;
    return hit.collider ? hit.collider->gameObject() : nullptr;
  }
  // Turns the camera with the look keys until the crosshair's home point is on
  // the target's middle: over the shoulder, a ray that only grazes its edge
  // sends the shot from the muzzle past it.
  bool TurnOnto(HitEntity* target, int maxFrames) {
    constexpr float Close = 1.5f * engine::math::Deg2Rad;
    bool onTarget = false;
    for (int i = 0; i < maxFrames && !onTarget; ++i) {
      const engine::Ray ray = aim->GetCameraScreenPointToRay();
      const engine::Vector3 want = engine::math::Normalize(target->transform()->position() - ray.origin);
      float yaw = std::atan2(want.x, want.z) - std::atan2(ray.direction.x, ray.direction.z);
      if (yaw > engine::math::Pi) yaw -= 2 * engine::math::Pi;
      if (yaw < -engine::math::Pi) yaw += 2 * engine::math::Pi;
      const float pitch = std::asin(want.y) - std::asin(ray.direction.y);
      onTarget = std::fabs(yaw) < Close && std::fabs(pitch) < Close && UnderCrosshair() == target->gameObject();
      engine::Input::InjectKey("J", !onTarget && yaw < -Close);
      engine::Input::InjectKey("L", !onTarget && yaw > Close);
      engine::Input::InjectKey("I", !onTarget && pitch > Close);
      engine::Input::InjectKey("K", !onTarget && pitch < -Close);
      if (!onTarget) rt.StepFrames(1);
    }
    for (const char* key : {"J", "L", "K", "I"}) engine::Input::InjectKey(key, false);
    return onTarget;
  }
  bool ShootDown(HitEntity* target, int maxFrames) {
    engine::Input::InjectKey("F", true);
    for (int i = 0; i < maxFrames && !target->Dead; ++i) rt.StepFrames(1);
    engine::Input::InjectKey("F", false);
    rt.StepFrames(1);
    return target->Dead;
  }
};

TEST_F(ComboScene, ThreeQuickRifleKillsShowTheComboAndTheMeterEmptiesAfterTheWindow) {
  ComboManager* combos = ComboManager::Instance();
  ASSERT_NE(combos, nullptr);
  engine::ui::Text* caption = combos->ComboMeterText.Get();
  ASSERT_NE(caption, nullptr);
  EXPECT_FALSE(combos->ComboPanel->activeSelf()) << "hidden until a combo";
  // The weapon panel, and its rifle button (the last of the top row).
  Press("Tab");
  engine::Input::InjectTouch(0, engine::TouchPhase::Began, engine::Vector2(880, 433));
  rt.StepFrames(2);
  engine::Input::InjectTouch(0, engine::TouchPhase::Ended, engine::Vector2(880, 433));
  rt.StepFrames(2);
  ASSERT_NE(weapons->CurrentWeapon(), nullptr);
  ASSERT_EQ(weapons->CurrentWeapon()->WeaponNameInList, WeaponNameList::Rifle);
  engine::Input::InjectKey("R", true);
  rt.StepFrames(10);
  // Nearest the hero's forward first, so each turn is short.
  for (const char* name : {"Weak 3", "Weak 2", "Weak 1"}) {
    HitEntity* dummy = Dummy(name);
    ASSERT_NE(dummy, nullptr) << name;
    ASSERT_TRUE(TurnOnto(dummy, 240)) << "the crosshair never reached " << name;
    ASSERT_TRUE(ShootDown(dummy, 60)) << name << " survived";
  }
  EXPECT_EQ(combos->WeaponComboInfo().ComboMultiplier, 3);
  EXPECT_EQ(caption->text, "X3 COMBO with Rifle");
  EXPECT_TRUE(combos->ComboPanel->activeSelf());
  const float left = combos->ComboMeterSlider->value();
  EXPECT_GT(left, 0.5f) << "the slider shows most of the window left";
  engine::Input::InjectKey("R", false);
  rt.StepSeconds(combos->WindowInUse() + 0.2f);
  EXPECT_FALSE(combos->ComboPanel->activeSelf());
  EXPECT_EQ(caption->text, "");
  EXPECT_EQ(combos->OverallComboInfo().ComboMultiplier, 0);
}

TEST_F(ComboScene, AKillWithTheFistsShowsTheComboWithoutAWeaponName) {
  HitEntity* dummy = Dummy("Weak 1");
  ASSERT_NE(dummy, nullptr);
  // Beside the dummy, the way he stands to the punching bag.
  const engine::Vector3 beside = dummy->transform()->position() + engine::Vector3(-0.64f, -1.25f, -0.9f);
  weapons->transform()->SetPosition(beside);
  auto* body = weapons->GetComponent<engine::Rigidbody>();
  body->SetPosition(beside);
  body->SetVelocity(engine::Vector3(0));
  rt.StepFrames(90);
  ASSERT_EQ(weapons->CurrentWeapon()->WeaponNameInList, WeaponNameList::None) << "the fists have no name";
  ASSERT_TRUE(ShootDown(dummy, 600)) << "the punches never felled the dummy";
  EXPECT_EQ(ComboManager::Instance()->ComboMeterText->text, "X1 COMBO");
}

}  // namespace
