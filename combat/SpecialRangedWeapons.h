#pragma once
// Guns with their own rules: shots paid with the hero's stamina, and a
// minigun whose barrels must spin up before it fires.
#include "combat/RangedWeapon.h"

class EnergyAmmoRangedWeapon : public RangedWeapon {
 public:
  float EnergyPerShot = 1;

  int AmmoInCartridgeCount() const override;
  int AmmoCount() const override { return AmmoInCartridgeCount(); }
  std::string AmmoCountText() const override { return std::to_string(AmmoInCartridgeCount()); }
  ::RangedAttackState GetRangedAttackState() override;
  void ChangeAmmo(int amount) override;
  // Nothing to give back: the cartridge is a view of the stamina.
  void DeInit() override {}

  bool Refused() const { return refused_; }

 protected:
  void SetUp() override;

 private:
  bool refused_ = false;
};

class MinigunRangedWeapon : public RangedWeapon {
 public:
  // The barrels slow down this long after the last shot's delay has run out.
  static constexpr float SpinDownAfter = 1;

  engine::Ref<engine::SceneObject> RotatedObject;
  engine::Ref<engine::SceneObject> RotationAxisY;
  float RotateToShooting = 10;
  float CrankingCounter = 1;
  float currentRotateSpeed = 0;

  ::RangedAttackState GetRangedAttackState() override;
  void FixedUpdate() override;
  void DeInit() override;
};

// The twin-beam weapon: one damaging ray from its muzzle, and a second beam
// from the other eye drawn by its tracer.
class FireEyes : public RangedWeapon {
 public:
  engine::Ref<engine::SceneObject> SecondMuzzle;

  engine::Transform* SecondMuzzleTransform() const override;
};
