#pragma once
// A drivable vehicle as the hero sees it while he walks to its door, sits in
// it, gets out or jumps out. The vehicles implement it; the hero never sees
// their classes.
#include <cstdint>

#include "engine/math/Types.h"
#include "ui/VehicleType.h"

namespace engine {
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine
class HitEntity;

class HeroVehicle {
 public:
  virtual ~HeroVehicle() = default;
  virtual engine::Transform* VehicleRoot() const = 0;
  // Forward speed, km/h.
  virtual float Speed() const = 0;
  virtual bool IsAbleToEnter() const = 0;
  // True when the driver's side is blocked; offset is where a driver getting out goes.
  virtual bool IsDoorBlockedOffset(std::uint32_t blockedLayerMask, engine::Transform* driver, engine::Vector3& offset,
                                   bool horizontalCheckOnly) const = 0;
  virtual bool PointOnTheLeft(const engine::Vector3& pointPosition) const = 0;
  virtual engine::Vector3 GetExitPosition(bool toLeft) const = 0;
  virtual bool HasExitAnimation() const = 0;
  virtual bool HasEnterAnimation() const = 0;
  virtual bool IsControlsPlayerAnimations() const = 0;
  virtual VehicleType GetVehicleType() const = 0;
  virtual void ResetDriver() = 0;
  virtual bool DriverIsVulnerable() const = 0;
  virtual void OnDriverStatusDamageEvent(float damage, HitEntity* owner) = 0;
  virtual engine::Rigidbody* MainRigidbody() const = 0;
  virtual void SetAnimateGetInOut(bool animate) = 0;
  virtual void SetCurrentDriver(HitEntity* driver) = 0;
  // The door point of that index, else null.
  virtual engine::SceneObject* EnterPoint(int index) const = 0;
  virtual engine::SceneObject* JumpOutPoint() const = 0;
  // Local pose of the hero's seat entity under the vehicle.
  virtual void PlayerDriverStatusPose(engine::Vector3& position, engine::Vector3& eulerAngles) const = 0;
};

// The hit entity that takes the hero's place in the driver's seat.
class SeatEntity {
 public:
  virtual ~SeatEntity() = default;
  virtual void Init(engine::SceneObject* driver, bool vulnerable) = 0;
};
