// The hero's shot from the weapon's side through the aiming component: with
// and without the scene's TargetManager, from a muzzle or without one.
#include <cmath>

#include "combat/RangedWeapon.h"
#include "combat/TargetManager.h"
#include "combat/WeaponManager.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Queries.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "tests/combat/WeaponsFixture.h"

namespace weapons_test {
namespace {

using Game::Character::CharacterController::TargetManager;
using Game::Weapons::WeaponManager;

struct ShotPathCase {
  const char* name;
  bool aiming, muzzle;
  bool hurts;     // the dummy under the crosshair loses the gun's damage
  bool flashes;   // the muzzle flash of the scene lights up
  bool recorded;  // the weapon keeps the ray's end and raises its after-attack event
};

class HeroShotPath : public WeaponsFixture, public ::testing::WithParamInterface<ShotPathCase> {
 protected:
  TestHero* hero = nullptr;
  WeaponController* holder = nullptr;
  TargetManager* aim = nullptr;
  WeaponManager* effects = nullptr;
  RangedWeapon* gun = nullptr;

  void SetUp() override {
    WeaponsFixture::SetUp();
    const ShotPathCase& c = GetParam();
    // The camera behind the hero looks down +z through the crosshair's home point (the screen centre).
    engine::SceneObject* camObject = rt.world().CreateObject("Camera");
    camObject->transform()->SetPosition(Vector3(0, 1, -2));
    engine::Camera* camera = camObject->AddComponent<engine::Camera>();
    if (c.aiming) {
      engine::SceneObject* o = rt.world().CreateObject("Aim");
      o->SetActive(false);
      aim = o->AddComponent<TargetManager>();
      aim->Camera.Reset(camera);
      aim->ShootingLayerMask = engine::AllLayers;
      aim->AimingLayerMask = engine::AllLayers;
      o->SetActive(true);
    }
    engine::SceneObject* fx = rt.world().CreateObject("WeaponManager");
    fx->SetActive(false);
    effects = fx->AddComponent<WeaponManager>();
    effects->FlashLight.Reset(rt.world().CreateObject("Flash", fx->transform())->AddComponent<engine::Light>());
    fx->SetActive(true);

    hero = MakeHero();
    hero->SetStat(StatsList::ScatterBullets, 1);
    holder = hero->GetComponent<WeaponController>();
    holder->Initialization();
    engine::SceneObject* o = rt.world().CreateObject("Gun", hero->transform());
    if (c.muzzle) rt.world().CreateObject("Muzzle", o->transform())->transform()->SetLocalPosition(Vector3(0, 1, 0.3f));
    gun = o->AddComponent<RangedWeapon>();
    gun->Damage = 5;
    gun->AttackDelay = 0.5f;
    gun->AmmoCartridgeCapacity = 12;
    gun->AmmoOutOfCartridgeCount = 12;
    holder->Weapons.emplace_back(gun);
    holder->InitWeapon(0);
    Seconds(1.0f);
  }
};

TEST_P(HeroShotPath, GoesThroughTheCrosshairAndShowsWhereItWent) {
  const ShotPathCase& c = GetParam();
  HitEntity* dummy = MakeDummy("Dummy", Vector3(0, 1, 6));
  Seconds(0.1f);
  int afterShots = 0;
  gun->AfterAttackEvent.Add([&] { ++afterShots; });
  ASSERT_EQ(gun->ammoInCartridgeCount, 12);

  holder->Attack();
  holder->AttackWithWeapon();

  EXPECT_EQ(gun->ammoInCartridgeCount, 11) << "the bullet is spent whatever the ray does";
  EXPECT_FLOAT_EQ(dummy->Health.Current, c.hurts ? 95.f : 100.f);
  EXPECT_EQ(effects->isFlashing, c.flashes);
  EXPECT_EQ(afterShots, c.recorded ? 1 : 0);
  if (c.recorded) {
    EXPECT_NEAR(gun->LastHitPosition.z, 5.5f, 1e-3f) << "the ray ends on the dummy's near face";
    EXPECT_GT(gun->LastHitDirectionVector.z, 0.9f);
    EXPECT_EQ(aim->castResult.HitEntity, dummy) << "the shot was the aiming component's cast";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeroShotPath,
    ::testing::Values(ShotPathCase{"AimedFromTheMuzzle", true, true, true, true, true},
                      // Without a muzzle to leave from, the shot leaves the camera along the crosshair's ray.
                      ShotPathCase{"AimedFromTheCameraWithoutAMuzzle", true, false, true, false, true},
                      ShotPathCase{"WithoutAimingOnlyTheFlash", false, true, false, true, false},
                      ShotPathCase{"WithoutAimingOrMuzzleNothingShows", false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace weapons_test
