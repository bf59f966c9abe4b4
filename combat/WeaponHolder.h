#pragma once
// What the hero entity needs of the weapon controller that sits on the hero's
// object. The weapons subsystem implements it; until one is on the object the
// hero fights with bare hands and has nothing to aim.

class WeaponHolder {
 public:
  virtual ~WeaponHolder() = default;
  // Takes the current weapon in hand; once, during the hero's set-up.
  virtual void Hold() = 0;
  // The current weapon shoots (so aiming is possible).
  virtual bool CurrentWeaponIsRanged() const = 0;
  // A plain attack request with the current weapon.
  virtual void Attack() = 0;
  // Aims the current weapon, or holds it when off.
  virtual void Aim(bool on) = 0;
};
