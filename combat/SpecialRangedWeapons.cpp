/*
 * Changes how a gun decides that it may fire. The energy gun works out its rounds from the hero's
 * stamina and starts no reload, while the minigun answers Idle until requests to fire have raised
 * currentRotateSpeed past RotateToShooting, then defers to the base gun. Both work through
 * overrides that PrepareAttack calls, so the attack code is shared.
 */
#include "combat/SpecialRangedWeapons.h"

#include "core/PoolManager.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"

ENGINE_REFLECT(EnergyAmmoRangedWeapon, RangedWeapon) {
  t.Field("EnergyPerShot", &EnergyAmmoRangedWeapon::EnergyPerShot);
}

ENGINE_REFLECT(FireEyes, RangedWeapon) { t.Field("SecondMuzzle", &FireEyes::SecondMuzzle); }

ENGINE_REFLECT(MinigunRangedWeapon, RangedWeapon) {
  t.Field("RotatedObject", &MinigunRangedWeapon::RotatedObject);
  t.Field("RotationAxisY", &MinigunRangedWeapon::RotationAxisY);
  t.Field("RotateToShooting", &MinigunRangedWeapon::RotateToShooting);
  t.Field("CrankingCounter", &MinigunRangedWeapon::CrankingCounter);
  t.Field("currentRotateSpeed", &MinigunRangedWeapon::currentRotateSpeed);
}

engine::Transform* FireEyes::SecondMuzzleTransform() const {
  engine::SceneObject* m = SecondMuzzle.Get();
  return m ? m->transform() : nullptr;
}

// ---------------------------------------------------------------- energy

void EnergyAmmoRangedWeapon::SetUp() {
  RangedWeapon::SetUp();
  if (EnergyPerShot <= 0) {
    // The count divides by it: such a gun is refused rather than firing without end.
    std::string from = gameObject()->name;
    try {
      if (const engine::SceneObject* prefab = PoolManager::Instance()->PrefabOf(gameObject())) from = prefab->name;
    } catch (const std::exception&) {
      // Made outside a pool: its own name is all there is.
    }
    engine::log::Error("EnergyAmmoRangedWeapon of template \"{}\": field EnergyPerShot is {}, it must be above 0", from,
                       EnergyPerShot);
    // Holds the count at 0 from here on, so the state does not reach Shoot.
    refused_ = true;
  }
}

int EnergyAmmoRangedWeapon::AmmoInCartridgeCount() const {
  if (refused_ || EnergyPerShot <= 0) return 0;
  // Stamina 10 with EnergyPerShot 3 gives 3 shots; the remainder is dropped. An owner who is not
  // the hero uses the stored count.
  if (PlayerCharacter* hero = HeroOf(WeaponOwner()))
    return static_cast<int>(hero->Stats().stamina.Current / EnergyPerShot);
  return ammoInCartridgeCount;
}

RangedAttackState EnergyAmmoRangedWeapon::GetRangedAttackState() {
  LastGetStateTime = static_cast<float>(engine::Time::time());
  if (FriendlyInSight()) return RangedAttackState::ShootInFriendly;
  if (IsOnCooldown()) return RangedAttackState::Idle;
  if (IsRecharging) return RangedAttackState::Recharge;
  return AmmoInCartridgeCount() > 0 ? RangedAttackState::Shoot : RangedAttackState::Idle;
}

void EnergyAmmoRangedWeapon::ChangeAmmo(int amount) {
  PlayerCharacter* hero = HeroOf(WeaponOwner());
  // A negative amount takes stamina from the hero. For another owner it takes nothing, so his
  // stored count does not run down.
  if (amount >= 0 || !WeaponOwner())
    ammoInCartridgeCount += amount;
  else if (hero)
    hero->Stats().stamina.Change(-EnergyPerShot);
  RaiseAmmoChanged();
}

// ---------------------------------------------------------------- minigun

RangedAttackState MinigunRangedWeapon::GetRangedAttackState() {
  if (currentRotateSpeed <= RotateToShooting) {
    // Asking to fire spins the barrels up.
    currentRotateSpeed += CrankingCounter * engine::Time::deltaTime();
    // Stamped while spinning up too, because FixedUpdate slows the barrels once this time is old
    // enough. With CrankingCounter 1 and RotateToShooting 10, about ten seconds of asking are
    // needed before the gun fires.
    lastAttackTime = static_cast<float>(engine::Time::time());
    LastGetStateTime = lastAttackTime;
    return RangedAttackState::Idle;
  }
  return RangedWeapon::GetRangedAttackState();
}

void MinigunRangedWeapon::FixedUpdate() {
  if (currentRotateSpeed <= 0) return;
  if (engine::SceneObject* barrels = RotatedObject.Get()) {
    engine::Transform* t = barrels->transform();
    if (engine::SceneObject* axis = RotationAxisY.Get())
      t->Rotate(axis->transform()->up(), currentRotateSpeed, engine::Space::World);
    else
      t->Rotate(engine::Vector3(1, 0, 0), currentRotateSpeed, engine::Space::Self);
  }
  // With an AttackDelay of 0.1 the slowing begins 1.1 s after the last stamp.
  if (engine::Time::time() - lastAttackTime > AttackDelay + SpinDownAfter) {
    currentRotateSpeed -= CrankingCounter * engine::Time::deltaTime();
    // Stopping at exactly 0 lets the test at the top end the turning.
    if (currentRotateSpeed < 0) currentRotateSpeed = 0;
  }
}

void MinigunRangedWeapon::DeInit() {
  RangedWeapon::DeInit();
  // The next use has to spin up from rest.
  currentRotateSpeed = 0;
}
