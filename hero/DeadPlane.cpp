/*
 * Moves a damaging plate out along an offset and back again, one physics step at a time. Activate
 * merely sets the state; FixedUpdate then carries it through ActiveProcess, Activate,
 * DeactiveProcess and back to Deactivate, using MoveTowards for both directions.
 */
#include "hero/DeadPlane.h"

#include "engine/math/Vectors.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

ENGINE_ENUM(ActiveState, {"Deactivate", ActiveState::Deactivate}, {"Activate", ActiveState::Activate},
            {"ActiveProcess", ActiveState::ActiveProcess}, {"DeactiveProcess", ActiveState::DeactiveProcess});

ENGINE_REFLECT(DeadPlane, DamageCollider) {
  t.Field("m_ActivateOffset", &DeadPlane::m_ActivateOffset);
  t.Field("ActivateSpeed", &DeadPlane::ActivateSpeed);
  t.Field("DeactivateSpeed", &DeadPlane::DeactivateSpeed);
  t.Method("Activate", &DeadPlane::Activate);
}

void DeadPlane::Awake() {
  DamageCollider::Awake();
  m_Rigidbody = GetComponent<engine::Rigidbody>();
  state = ActiveState::Deactivate;
  // The resting place is wherever the plate stands at Awake; both end points are fixed here, and
  // moving the plate later does not shift them.
  deactivatePosition = transform()->position();
  activatePosition = deactivatePosition + m_ActivateOffset;
  activateDistance = engine::math::Magnitude(m_ActivateOffset);
}

void DeadPlane::Activate(engine::SceneObject*) {
  if (state == ActiveState::Deactivate) state = ActiveState::ActiveProcess;
}

void DeadPlane::FixedUpdate() {
  DamageCollider::FixedUpdate();
  switch (state) {
    case ActiveState::ActiveProcess:
      if (MoveTowards(activatePosition, ActivateSpeed)) state = ActiveState::Activate;
      break;
    case ActiveState::DeactiveProcess:
      if (MoveTowards(deactivatePosition, DeactivateSpeed)) state = ActiveState::Deactivate;
      break;
    case ActiveState::Activate:
      // The plate turns back one step after it arrives.
      state = ActiveState::DeactiveProcess;
      break;
    case ActiveState::Deactivate:
      break;
  }
}

bool DeadPlane::MoveTowards(const engine::Vector3& target, const engine::AnimationCurve& speed) {
  const engine::Vector3 from = BodyPosition();
  const float left = engine::math::Distance(from, target);
  // A plate without travel is always where it is going: its curve is read at 0, never at 0/0.
  const float fraction = activateDistance > 0 ? left / activateDistance : 0.f;
  // With a travel of 4 and 1 left the curve is read at 0.25; a speed of 2 and a step of 0.02 s
  // then move the plate 0.04. A speed of 0 before the end would hold it there.
  const engine::Vector3 to =
      engine::math::MoveTowards(from, target, speed.Evaluate(fraction) * engine::Time::fixedDeltaTime());
  if (engine::Rigidbody* body = m_Rigidbody.Get())
    body->MovePosition(to);
  else
    transform()->SetPosition(to);
  return to == target;
}

engine::Vector3 DeadPlane::BodyPosition() const {
  // The position is read from the body when there is one, the same place MoveTowards writes to.
  if (const engine::Rigidbody* body = m_Rigidbody.Get()) return body->position();
  return transform()->position();
}
