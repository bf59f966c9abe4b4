#pragma once
// What blasts, the rope drag and the super kick need of the things they push:
// vehicles, props that turn physical and people who fall as ragdolls. The
// vehicle, NPC and world subsystems implement these; combat never sees their
// classes. Found with GetComponent / GetComponentInParent on the object hit.
#include "engine/math/Types.h"

namespace engine {
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

class HitEntity;

// A drivable vehicle's body as seen from outside it.
class VehicleBody {
 public:
  enum class Kind { Car, Motorcycle, Heavy, Other };
  virtual ~VehicleBody() = default;
  virtual engine::Rigidbody* MainRigidbody() const = 0;
  // Car: four-wheeled road vehicle; Heavy: a tank, pushed far less by blasts.
  virtual Kind BodyKind() const = 0;
  // A car pulled or kicked rolls freely: every wheel's brake torque becomes 0.
  virtual void ReleaseWheelBrakes() {}
  // A motorcycle pulled or kicked: its body's constraints are cleared and a
  // dummy rider (not the player) falls off as a ragdoll thrown along `direction`.
  // Returns whether a rider was dropped.
  virtual bool DropDummyRider(HitEntity* disturber, const engine::Vector3& direction) {
    (void)disturber;
    (void)direction;
    return false;
  }
};

// A street prop that stands still until something hits it hard.
class PhysicalProp {
 public:
  virtual ~PhysicalProp() = default;
  // Turns the prop into a physical body (first call adds the rigid body) and
  // applies `force` as an impulse and `torque` as an impulsive torque.
  virtual void ReplaceOnDynamic(const engine::Vector3& force, const engine::Vector3& torque) = 0;
  // The body once the prop is physical, else null.
  virtual engine::Rigidbody* Body() const = 0;
};

// Someone a blast can knock over: the hero and the street people.
class Knockable {
 public:
  virtual ~Knockable() = default;
  virtual bool KnockedOutForGood() const = 0;  // dead
  // Exempt from being thrown as a ragdoll by blasts.
  virtual bool BlastProof() const = 0;
  // Replaced by a ragdoll (that may get up) pushed by `force`.
  virtual void ReplaceOnRagdoll(bool canWakeUp, const engine::Vector3& force) = 0;
};

// A street NPC's status as the rope drag and the combo system see it.
class NpcRagdollStatus : public Knockable {
 public:
  virtual bool Ragdollable() const = 0;
  // Replaced by a pooled ragdoll that can get up; returns it (null if none was made).
  virtual engine::SceneObject* ReplaceOnRagdoll(bool canWakeUp) = 0;
  using Knockable::ReplaceOnRagdoll;
  // The current ragdoll's hips, or null.
  virtual engine::Transform* GetRagdollHips() const = 0;
  // Switches the NPC to its fighting brain with `target` as its primary target.
  virtual void FightBack(HitEntity* target) = 0;
};
