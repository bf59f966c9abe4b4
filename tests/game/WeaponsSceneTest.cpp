// The hero's weapons on the city scene, driven through the keys only: fists
// first, then Tab to the pistol.
#include <gtest/gtest.h>

#include "combat/AmmoManager.h"
#include "combat/HitEntity.h"
#include "combat/RangedWeapon.h"
#include "combat/WeaponController.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "tests/testing/Testing.h"

namespace {

class WeaponsOnTheGameScene : public ::testing::Test {
 protected:
  engine::Runtime rt;
  WeaponController* weapons = nullptr;

  void SetUp() override {
    engine::Input::ReleaseAll();
    ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
    rt.StepFrames(10);
    engine::SceneObject* hero = rt.world().Find("Player");
    ASSERT_NE(hero, nullptr);
    weapons = hero->GetComponent<WeaponController>();
    ASSERT_NE(weapons, nullptr);
  }
  void TearDown() override { engine::Input::ReleaseAll(); }
  float Health(const char* dummy) {
    engine::SceneObject* o = rt.world().Find(std::string("Dummies/") + dummy);
    return o && o->GetComponent<HitEntity>() ? o->GetComponent<HitEntity>()->Health.Current : -1;
  }
  void Press(const char* key) {
    engine::Input::InjectKey(key, true);
    rt.StepFrames(2);
    engine::Input::InjectKey(key, false);
    rt.StepFrames(2);
  }
};

TEST_F(WeaponsOnTheGameScene, PunchesHurtTheBagBesideTheHero) {
  ASSERT_NE(weapons->CurrentWeapon(), nullptr);
  EXPECT_EQ(weapons->CurrentWeapon()->gameObject()->name, WeaponController::FistsName);
  EXPECT_FLOAT_EQ(Health("Punching Bag"), 100);
  engine::Input::InjectKey("F", true);
  rt.StepSeconds(3.0f);
  engine::Input::InjectKey("F", false);
  EXPECT_LT(Health("Punching Bag"), 100);
  EXPECT_FLOAT_EQ(Health("Dummy Ahead"), 100);
}

TEST_F(WeaponsOnTheGameScene, TabToThePistolAndItsShotsHurtTheDummyAhead) {
  testing_support::LogCapture log;
  JointAmmoContainer* reserve = AmmoManager::Instance()->GetContainer(AmmoTypes::mm9);
  ASSERT_NE(reserve, nullptr);
  const int reserveBefore = reserve->ammoCount;
  Press("Tab");
  Press("Tab");
  EXPECT_EQ(weapons->CurrentSlotIndex(), 2);
  auto* pistol = dynamic_cast<RangedWeapon*>(weapons->CurrentWeapon());
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(pistol->ammoInCartridgeCount, pistol->AmmoCartridgeCapacity) << "loaded when taken in hand";
  EXPECT_LT(reserve->ammoCount, reserveBefore) << "the cartridge was filled from the shared reserve";
  engine::Input::InjectKey("R", true);
  rt.StepFrames(10);
  engine::Input::InjectKey("F", true);
  rt.StepSeconds(3.0f);
  engine::Input::InjectKey("F", false);
  engine::Input::InjectKey("R", false);
  rt.StepFrames(2);
  EXPECT_LT(Health("Dummy Ahead"), 100);
  EXPECT_FLOAT_EQ(Health("Punching Bag"), 100);
  EXPECT_LT(pistol->ammoInCartridgeCount, pistol->AmmoCartridgeCapacity);
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

}  // namespace
