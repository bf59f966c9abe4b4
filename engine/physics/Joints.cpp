/*
 * Ties joint components to the simulation and passes hinge settings on to Bullet. A joint is added
 * to the current world on enable and removed on disable, destroy or destruction, and each of these
 * calls does nothing when no world exists. Hinge setters store the value first and then push it
 * into the live constraint, if there is one. The registrations at the end list the fields of each
 * joint type.
 */
#include "engine/physics/Joints.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace engine {

using physics::detail::PhysicsWorld;

void JointLimits::Reflect(reflect::FieldList<JointLimits>& t) {
  t.Field("min", &JointLimits::min);
  t.Field("max", &JointLimits::max);
}

void JointMotor::Reflect(reflect::FieldList<JointMotor>& t) {
  t.Field("targetVelocity", &JointMotor::targetVelocity);
  t.Field("force", &JointMotor::force);
}

void SoftJointLimit::Reflect(reflect::FieldList<SoftJointLimit>& t) { t.Field("limit", &SoftJointLimit::limit); }

Joint::~Joint() {
  // A joint that holds no slot has nothing to take out, so the world isn't asked for.
  if (slot_)
    if (auto* w = PhysicsWorld::Current()) w->RemoveJoint(this);
}

void Joint::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->AddJoint(this);
}

void Joint::OnDisable() {
  if (auto* w = PhysicsWorld::Current()) w->RemoveJoint(this);
}

void Joint::OnDestroy() {
  if (auto* w = PhysicsWorld::Current()) w->RemoveJoint(this);
}

void Joint::MarkDirty() {
  if (auto* w = PhysicsWorld::Current()) w->MarkJointDirty(this);
}

Vector3 Joint::worldAnchor() const { return transform()->TransformPoint(anchor); }

// Bullet measures in radians, so the result is converted: about 1.5708 becomes 90. Without a world
// or a built constraint the angle reads 0.
float HingeJoint::angle() const {
  auto* w = PhysicsWorld::Current();
  if (!w) return 0;
  if (auto* s = simulationSlot(); s && s->constraint)
    return static_cast<btHingeConstraint*>(s->constraint.get())->getHingeAngle() * math::Rad2Deg;
  return 0;
}

void HingeJoint::SetUseLimits(bool on) {
  useLimits = on;
  ApplySettings();
}

void HingeJoint::SetLimits(const JointLimits& l) {
  limits = l;
  ApplySettings();
}

void HingeJoint::SetUseMotor(bool on) {
  useMotor = on;
  ApplySettings();
}

void HingeJoint::SetMotor(const JointMotor& m) {
  motor = m;
  ApplySettings();
}

void HingeJoint::ApplySettings() {
  auto* s = simulationSlot();
  // With no constraint yet, the new values just stay in the fields.
  if (!s || !s->constraint) return;
  // Limits and motor change in place: rebuilding would move the joint's zero angle.
  auto* h = static_cast<btHingeConstraint*>(s->constraint.get());
  // Bullet treats a lower limit above the upper one as no limit, so (1, -1) frees the hinge.
  if (useLimits)
    h->setLimit(limits.min * math::Deg2Rad, limits.max * math::Deg2Rad, 1.0f, 0.6f, 0.0f);
  else
    h->setLimit(1, -1);
  // Bullet wants the largest impulse per step, not a torque: a force of 10 with a 0.02 s step
  // gives 0.2.
  h->enableAngularMotor(useMotor, motor.targetVelocity * math::Deg2Rad, motor.force * Time::fixedDeltaTime());
  // A sleeping body would not react to the new limits or motor, so both sides are woken.
  h->getRigidBodyA().activate(true);
  h->getRigidBodyB().activate(true);
}

}  // namespace engine

ENGINE_REFLECT_AS(engine::Joint, engine::Component, "Joint") {
  t.Field("connectedBody", &engine::Joint::connectedBody);
  t.Field("anchor", &engine::Joint::anchor);
  t.Field("axis", &engine::Joint::axis);
  t.Field("enableCollision", &engine::Joint::enableCollision);
}
ENGINE_REFLECT_AS(engine::HingeJoint, engine::Joint, "HingeJoint") {
  t.Field("useLimits", &engine::HingeJoint::useLimits);
  t.Field("limits", &engine::HingeJoint::limits);
  t.Field("useMotor", &engine::HingeJoint::useMotor);
  t.Field("motor", &engine::HingeJoint::motor);
}
ENGINE_REFLECT_AS(engine::FixedJoint, engine::Joint, "FixedJoint") {}
ENGINE_REFLECT_AS(engine::CharacterJoint, engine::Joint, "CharacterJoint") {
  t.Field("swingAxis", &engine::CharacterJoint::swingAxis);
  t.Field("lowTwistLimit", &engine::CharacterJoint::lowTwistLimit);
  t.Field("highTwistLimit", &engine::CharacterJoint::highTwistLimit);
  t.Field("swing1Limit", &engine::CharacterJoint::swing1Limit);
  t.Field("swing2Limit", &engine::CharacterJoint::swing2Limit);
}
