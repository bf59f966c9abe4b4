#pragma once
// A damaging plate that the hero's rope sets moving: out along its offset at
// one speed curve, a step's rest at the far end, and back at the other. While
// it moves or waits a second pull does nothing. The curves give the speed by
// the fraction of the travel still to go.
#include "combat/DamageCollider.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "hero/IRopeActivable.h"

namespace engine {
class Rigidbody;
}

enum class ActiveState : int { Deactivate = 1, Activate = 2, ActiveProcess = 3, DeactiveProcess = 4 };

class DeadPlane : public DamageCollider, public IRopeActivable {
 public:
  engine::Vector3 m_ActivateOffset{0, 0, 0};
  engine::AnimationCurve ActivateSpeed;
  engine::AnimationCurve DeactivateSpeed;

  void Awake() override;
  void FixedUpdate() override;
  void Activate(engine::SceneObject* activator) override;

  ActiveState State() const { return state; }
  const engine::Vector3& ActivatePosition() const { return activatePosition; }
  const engine::Vector3& DeactivatePosition() const { return deactivatePosition; }
  float ActivateDistance() const { return activateDistance; }

 private:
  // One step towards target; true once there.
  bool MoveTowards(const engine::Vector3& target, const engine::AnimationCurve& speed);
  engine::Vector3 BodyPosition() const;

  engine::Ref<engine::Rigidbody> m_Rigidbody;
  ActiveState state = ActiveState::Deactivate;
  engine::Vector3 activatePosition{0, 0, 0};
  engine::Vector3 deactivatePosition{0, 0, 0};
  float activateDistance = 0;
};
