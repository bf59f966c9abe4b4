/*
 * Holds a wheel's settings and the results that the getters read back, and turns slip into grip.
 * Enabling hands the wheel to PhysicsWorld and disabling takes it out; the world is a friend of
 * the class and so can reach the private ground hit, extension and spin. GetWorldPose combines
 * those with the body's rotation into a pose to draw.
 */
#include "engine/physics/WheelCollider.h"

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/reflect/Numbers.h"
#include "engine/reflect/Registry.h"

namespace engine {

using physics::detail::PhysicsWorld;

void JointSpring::Reflect(reflect::FieldList<JointSpring>& t) {
  t.Field("spring", &JointSpring::spring);
  t.Field("damper", &JointSpring::damper);
  t.Field("targetPosition", &JointSpring::targetPosition);
}

// The sign of the slip is dropped, so the caller has to supply the direction. With extremum (0.4,
// 1), asymptote (0.8, 0.5) and stiffness 1, slip 0.2 gives 0.5, slip 0.6 gives 0.75 and slip 1
// gives 0.5.
float WheelFrictionCurve::Evaluate(float slip) const {
  slip = std::abs(slip);
  float v;
  // Avoids a division by zero below; such a curve is flat at its extremum value.
  if (extremumSlip <= 0)
    v = extremumValue;
  else if (slip <= extremumSlip)
    v = extremumValue * slip / extremumSlip;
  else if (slip >= asymptoteSlip || asymptoteSlip <= extremumSlip)
    v = asymptoteValue;
  else {
    // The branch above has taken asymptoteSlip <= extremumSlip, so the divisor is positive.
    const float k = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
    v = extremumValue + (asymptoteValue - extremumValue) * k;
  }
  return v * stiffness;
}

void WheelFrictionCurve::Reflect(reflect::FieldList<WheelFrictionCurve>& t) {
  t.Field("extremumSlip", &WheelFrictionCurve::extremumSlip);
  t.Field("extremumValue", &WheelFrictionCurve::extremumValue);
  t.Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
  t.Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
  t.Field("stiffness", &WheelFrictionCurve::stiffness);
}

WheelCollider::~WheelCollider() {
  if (registered_)
    if (auto* w = PhysicsWorld::Current()) w->RemoveWheel(this);
}

void WheelCollider::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->AddWheel(this);
}

void WheelCollider::OnDisable() {
  if (auto* w = PhysicsWorld::Current()) w->RemoveWheel(this);
}

void WheelCollider::OnDestroy() {
  if (auto* w = PhysicsWorld::Current()) w->RemoveWheel(this);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  // hit is left untouched when the wheel is in the air.
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  if (auto* w = PhysicsWorld::Current()) return w->BodyOf(this);
  // Without a world, the hierarchy is searched instead.
  return GetComponentInParent<Rigidbody>();
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const Transform* t = transform();
  const Rigidbody* rb = attachedRigidbody();
  const Quaternion bodyRot = rb ? rb->transform()->rotation() : t->rotation();
  const Vector3 up = bodyRot * Vector3(0, 1, 0);
  // A wheel not in the world has no measured extension and is shown hanging at full travel.
  const float travel = registered_ ? extension_ : suspensionDistance;
  position = t->TransformPoint(center) - up * travel;
  // Read from the right: spin about the axle, then steer, then the body's rotation. With spin and
  // steer swapped, the axle would not turn with the steering. spinAngle_ is already in radians.
  rotation = bodyRot * glm::angleAxis(steerAngle * math::Deg2Rad, Vector3(0, 1, 0)) *
             glm::angleAxis(spinAngle_, Vector3(1, 0, 0));
}

}  // namespace engine

ENGINE_REFLECT_AS(engine::WheelCollider, engine::Component, "WheelCollider") {
  t.Field("center", &engine::WheelCollider::center);
  t.Field("radius", &engine::WheelCollider::radius);
  t.Field("mass", &engine::WheelCollider::mass);
  engine::reflect::RequireAbove(t.fields().back(), 0);  // a mass of 0 or less is no body
  t.Field("suspensionDistance", &engine::WheelCollider::suspensionDistance);
  t.Field("forceAppPointDistance", &engine::WheelCollider::forceAppPointDistance);
  t.Field("suspensionSpring", &engine::WheelCollider::suspensionSpring);
  t.Field("forwardFriction", &engine::WheelCollider::forwardFriction);
  t.Field("sidewaysFriction", &engine::WheelCollider::sidewaysFriction);
  t.Field("motorTorque", &engine::WheelCollider::motorTorque);
  t.Field("brakeTorque", &engine::WheelCollider::brakeTorque);
  t.Field("steerAngle", &engine::WheelCollider::steerAngle);
}
