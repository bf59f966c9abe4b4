#pragma once
// What aiming and the shot effects need of a ranged weapon and of the weapon
// controller that holds it. The weapons implement these; aiming and the beams
// never see the weapon classes themselves.
#include "core/Multicast.h"
#include "engine/math/Types.h"

namespace engine {
class Transform;
}

class AimedWeapon {
 public:
  virtual ~AimedWeapon() = default;
  // Where shots leave the weapon; null when the weapon has none.
  virtual engine::Transform* MuzzleTransform() const = 0;
  // The second barrel of a two-muzzle weapon (the fire eyes), else null.
  virtual engine::Transform* SecondMuzzleTransform() const { return nullptr; }
  // How far a shot reaches; 0 or less: as far as the camera sees.
  virtual float ShotDistance() const = 0;
  // True: a shot may leave backwards (a turret, a weapon without a facing).
  virtual bool IgnoresMuzzleDirection() const = 0;
  // The last ray's end point (the cast's end when it hit nothing; zero before any shot).
  virtual engine::Vector3 LastShotPosition() const = 0;
  virtual engine::Vector3 LastShotDirection() const = 0;
  // Raised after each ray the weapon casts.
  virtual Multicast<>& AfterShotEvent() = 0;
};

// Found among the components of the hero's object.
class AimedWeaponHolder {
 public:
  virtual ~AimedWeaponHolder() = default;
  // The weapon in hand when it shoots, else null.
  virtual AimedWeapon* CurrentAimedWeapon() const = 0;
};

// Marks the hit entity of a vehicle's body: a shot that hits it looks a little
// further on for a person behind the shell.
class VehicleBody;
class HitEntity;
class VehicleShell {
 public:
  virtual ~VehicleShell() = default;
  // The vehicle this shell belongs to (blasts push its body); null when detached.
  virtual VehicleBody* RootVehicle() const { return nullptr; }
  // Who drives it now, else null.
  virtual HitEntity* GetVehicleDriver() const { return nullptr; }
};

// What repeated fire during a shooting animation needs of the weapon
// controller on the shooter's object.
class RepeatingShooter {
 public:
  virtual ~RepeatingShooter() = default;
  // Seconds between two attacks of the current weapon.
  virtual float CurrentAttackDelay() const = 0;
  virtual void AttackWithWeapon() = 0;
};
