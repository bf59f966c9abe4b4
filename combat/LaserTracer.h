#pragma once
// The visible beam of a laser weapon: after each ray of the weapon on its
// object, a line from the muzzle to where the ray ended, kinked sideways once
// per segment, shown for a short while. The damage is the weapon's ray alone.
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class LineRenderer;
class Transform;
}  // namespace engine

class AimedWeapon;

class LaserTracer : public engine::Behaviour {
 public:
  // Beam length when the weapon recorded no end point.
  static constexpr float NoHitLength = 100;

  engine::Ref<engine::LineRenderer> LaserPrefab;
  float SegmentLength = 5;
  float LaserScatter = 0.2f;
  float LifeTime = 0.5f;

  engine::Ref<engine::LineRenderer> currentLaser;
  float lastLaserTime = 0;

  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override;
  void Update() override;

  virtual void ShootLaser();
  // Draws the weapon's last ray from the muzzle into line, taking one from the pool when it is missing.
  void LineFromMuzzle(engine::Transform* muzzle, engine::Ref<engine::LineRenderer>& line);

  AimedWeapon* CurrentRangedWeapon() const;

 protected:
  static void Clear(engine::Ref<engine::LineRenderer>& line, bool giveBack);

 private:
  engine::InterfaceRef<AimedWeapon> currentRangedWeapon_;
  int afterAttackHandler_ = -1;
  std::vector<engine::Vector3> points_;  // kept between shots: a beam allocates nothing once warm
};

// The two-eyed weapon's beams: the second from its second muzzle, the same way.
class FireEyesTracer : public LaserTracer {
 public:
  engine::Ref<engine::LineRenderer> secondLaser;

  void OnDisable() override;
  void Update() override;
  void ShootLaser() override;
};
