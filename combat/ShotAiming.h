#pragma once
// Where the hero's shots go. The scene's aiming component (the crosshair and
// its casts) installs itself here; a gun asks it for the result of each ray,
// so every hit-scan shot of the scene is resolved by the one cast it owns.
// Without an installed aiming there is no crosshair to shoot through, and a
// gun spends its bullet without a ray.
#include "combat/CastResult.h"
#include "engine/math/Ray.h"
#include "engine/math/Types.h"

class AimedWeapon;
class HitEntity;

class ShotAiming {
 public:
  using CastResult = Game::Character::CharacterController::CastResult;

  virtual ~ShotAiming() = default;
  // The hero's shot: from the weapon towards what the crosshair covers, the scatter
  // added to the unit direction; shotDirection receives the final direction.
  virtual const CastResult& ShootFromCamera(HitEntity* owner, const engine::Vector3& scatter,
                                            engine::Vector3& shotDirection, float maxShotDistance,
                                            AimedWeapon* customWeapon, bool humanoidShoot) = 0;
  // A shot from a point along a direction (a muzzle), and from the owner's hold point.
  virtual const CastResult& ShootFromAt(HitEntity* owner, const engine::Vector3& fromPos,
                                        const engine::Vector3& direction, float maxShootDistance) = 0;
  virtual const CastResult& ShootAt(HitEntity* owner, const engine::Vector3& direction, float maxShootDistance) = 0;
  // The camera's ray through the crosshair's home point, for the friendly-fire guard.
  virtual bool CrosshairRay(engine::Ray& ray) const = 0;

  // The installed aiming, or null.
  static ShotAiming* Installed();
  static void Install(ShotAiming* aiming);
  // Only the aiming that is installed takes itself out.
  static void Uninstall(const ShotAiming* aiming);
};
