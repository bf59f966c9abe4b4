#pragma once
// Where the hero's shots go. The aiming side (crosshair, auto-target) installs
// itself here; a gun only asks it for the result of one ray. Without one, the
// gun fires through the centre of the rig camera's view.
#include "engine/math/Types.h"

class HitEntity;
class Weapon;

struct ShotResult {
  bool hit = false;
  engine::Vector3 point{0, 0, 0};      // the end of the ray: the hit, else its full length
  engine::Vector3 direction{0, 0, 1};  // the final shot direction
  HitEntity* entity = nullptr;         // the hit entity, when any
  bool enemy = false;                  // the entity may be shot (not friendly to the shooter)
};

class ShotAiming {
 public:
  virtual ~ShotAiming() = default;
  // The hero's shot: from the camera through the crosshair, the scatter added
  // to the unit direction, at most distance long.
  virtual ShotResult ShootFromCamera(HitEntity* owner, const engine::Vector3& scatter, float distance,
                                     Weapon* weapon) = 0;
  // The ray of the crosshair's home point, for the friendly-fire guard.
  virtual bool CrosshairRay(engine::Vector3& origin, engine::Vector3& direction) = 0;

  // The installed aiming; the camera-centre aiming when none is.
  static ShotAiming& Current();
  static void Install(ShotAiming* aiming);
};

// A plain ray through the world: the first collider along it, its hit entity
// and whether the shooter may shoot it. Shared by the aiming side and the guns.
ShotResult CastShot(HitEntity* owner, const engine::Vector3& origin, const engine::Vector3& direction, float distance);
