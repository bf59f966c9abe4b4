#pragma once
// A street prop (a bench, a bin, a crate) that stands as a static collider
// until something hits it hard enough, the hero kicks or drags it, or a blast
// catches it: then it gets a rigid body of its own and flies. Its speed is
// held under MaxVelocity for the first seconds, so a hard kick does not shoot
// it across the city. When its object is switched off (its sector streams
// out) it is put back, static, where it stood.
#include "combat/WorldBodies.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class Rigidbody;
}

class PseudoDynamicObject : public engine::Behaviour, public PhysicalProp {
 public:
  // Seconds during which the speed of a prop that just broke loose is clamped.
  static constexpr float RigidbodyClampSpeedPeriod = 5;

  // Fields, in data order.
  int BodyMass = 100;
  float StayImpulse = 1000;  // the smallest collision impulse that breaks it loose
  float MaxVelocity = 75;
  bool isAnimated = false;
  bool IsDebug = false;

  // Hooks.
  void Awake() override;
  void OnDisable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // PhysicalProp.
  void ReplaceOnDynamic(const engine::Vector3& force, const engine::Vector3& direction) override;
  engine::Rigidbody* Body() const override { return ownRigidbody.Get(); }

  bool AlreadyDynamic() const { return alreadyDynamic; }
  const engine::Vector3& InitialPosition() const { return initialPosition; }

 private:
  engine::Routine ClampSpeed();
  void StopAnimation();

  engine::Vector3 initialPosition{0, 0, 0};
  engine::Quaternion initialRotation{1, 0, 0, 0};
  engine::Ref<engine::Rigidbody> ownRigidbody;
  bool alreadyDynamic = false;
};
