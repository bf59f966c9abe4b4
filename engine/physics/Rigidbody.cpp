/*
 * Connects a scene object to its Bullet body and keeps what callers set while that body is out of
 * the simulation. Getters and setters that need the live body go through Ready, which asks the
 * world to flush when the slot's body is not in yet; with no live body they fall back to stored
 * members or to the transform. Forces, move targets and sleep requests are stored on the
 * component, where PhysicsWorld, a friend of the class, can reach them. Changes to the centre of
 * mass or the inertia rotation ask the world for a rebuild at once.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/Convert.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/reflect/Numbers.h"
#include "engine/reflect/Registry.h"

namespace engine {

using physics::detail::FromBt;
using physics::detail::PhysicsWorld;
using physics::detail::ToBt;

namespace {
// A body that is built but taken out of the world counts as absent, so callers need to test only
// one pointer.
btRigidBody* Live(physics::detail::BodySlot* s) { return s && s->inWorld ? s->body.get() : nullptr; }
}  // namespace

Rigidbody::~Rigidbody() {
  if (slot_)
    if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->AddBody(this);
}

// SetVelocity records its value even when a body is live, so without the clearing below the last
// speed would still be stored at the next OnEnable.
void Rigidbody::OnDisable() {
  // A body switched off and on again (a pooled object) starts at rest.
  pendingVelocity_ = pendingAngularVelocity_ = Vector3(0);
  if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
  if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

// Structure added this frame is built before anything reads the simulation.
static btRigidBody* Ready(physics::detail::BodySlot* s) {
  // Costs a flag test once the body is in. A null slot flushes nothing and ends as null.
  if (s && !s->inWorld)
    if (auto* w = PhysicsWorld::Current()) w->Flush();
  return Live(s);
}

Vector3 Rigidbody::velocity() const {
  if (auto* b = Ready(slot_)) return FromBt(b->getLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  // Recorded before Ready, so the value is already there if the flush brings the body in; a live
  // body is then also given it directly.
  pendingVelocity_ = v;
  if (auto* b = Ready(slot_)) {
    b->setLinearVelocity(ToBt(v));
    // Bullet does not wake a sleeping body on a velocity write, so the new speed would have no
    // effect until something else woke it.
    b->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (auto* b = Ready(slot_)) return FromBt(b->getAngularVelocity());
  return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  pendingAngularVelocity_ = w;
  if (auto* b = Ready(slot_)) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

// Linear velocity belongs to the centre of mass, so the spin's share uses the arm from there.
// Moving at (0,0,2) and spinning at (0,1,0), a point 3 to the +x side has (0,0,2) + (0,0,-3) =
// (0,0,-1).
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
  return velocity() + glm::cross(angularVelocity(), p - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
  return GetPointVelocity(transform()->TransformPoint(localPoint));
}

Vector3 Rigidbody::position() const {
  Vector3 p;
  Quaternion q;
  if (auto* w = PhysicsWorld::Current(); w && slot_ && w->SimulatedPose(slot_, p, q)) return p;
  return transform()->position();
}

void Rigidbody::SetPosition(const Vector3& p) {
  // The half of the pose not written stays the simulated one, not the drawn one.
  if (auto* w = PhysicsWorld::Current(); w && slot_) w->RestoreBody(slot_);
  // Must come after RestoreBody, which would otherwise overwrite the new position. With no live
  // body the transform alone carries it.
  transform()->SetPosition(p);
  if (Ready(slot_))
    if (auto* w = PhysicsWorld::Current()) w->TeleportBody(slot_);
}

Quaternion Rigidbody::rotation() const {
  Vector3 p;
  Quaternion q;
  if (auto* w = PhysicsWorld::Current(); w && slot_ && w->SimulatedPose(slot_, p, q)) return q;
  return transform()->rotation();
}

void Rigidbody::SetRotation(const Quaternion& q) {
  if (auto* w = PhysicsWorld::Current(); w && slot_) w->RestoreBody(slot_);
  transform()->SetRotation(q);
  if (Ready(slot_))
    if (auto* w = PhysicsWorld::Current()) w->TeleportBody(slot_);
}

void Rigidbody::MovePosition(const Vector3& p) {
  moveTarget_ = p;
  hasMoveTarget_ = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  // Stored only, so a later call before the step replaces this target.
  rotateTarget_ = glm::normalize(q);
  hasRotateTarget_ = true;
}

Vector3 Rigidbody::centerOfMass() const {
  // Called for its flush alone; the answer is read from the slot, not from the Bullet body.
  Ready(slot_);
  // A dirty slot may hold an outdated centre, so the stored point answers instead.
  return slot_ && !slot_->dirty ? slot_->comLocal : centerOfMass_;
}

// The flag is part of the test because centerOfMass_ starts at zero: without it a first call with
// (0,0,0) would be dropped and the computed centre kept.
void Rigidbody::SetCenterOfMass(const Vector3& local) {
  // A pooled vehicle sets the same point at every take: the body already has it.
  if (customCenterOfMass_ && centerOfMass_ == local) return;
  centerOfMass_ = local;
  customCenterOfMass_ = true;
  if (auto* w = PhysicsWorld::Current(); w && slot_) w->RebuildBodyNow(slot_);
}

void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  if (auto* w = PhysicsWorld::Current(); w && slot_) w->RebuildBodyNow(slot_);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (auto* b = Ready(slot_)) return FromBt(b->getCenterOfMassPosition());
  return transform()->TransformPoint(centerOfMass_);
}

Vector3 Rigidbody::inertiaTensor() const {
  Ready(slot_);
  if (customInertia_ || !slot_) return inertia_;
  // unitInertia is per unit of mass, so a changed mass shows here without a rebuild: 0.4 at mass
  // 10 reads 4.
  return slot_->unitInertia * mass;
}

void Rigidbody::SetInertiaTensor(const Vector3& principal) {
  // Bullet takes a moment of 0 as an axis that no torque can turn, so (2, 0, 3) is stored as (2,
  // 1e-6, 3).
  inertia_ = glm::max(principal, Vector3(1e-6f));
  customInertia_ = true;
  if (slot_ && slot_->body)
    if (auto* w = PhysicsWorld::Current()) w->RefreshMassProps(slot_);
}

Quaternion Rigidbody::inertiaTensorRotation() const {
  Ready(slot_);
  return slot_ && !customInertiaRotation_ ? slot_->principalRot : inertiaRotation_;
}

// Bullet keeps the moments along the body's own axes, so a new rotation turns the body's frame
// against the object. That takes a rebuild, where new moments need only a mass refresh.
void Rigidbody::SetInertiaTensorRotation(const Quaternion& q) {
  if (customInertiaRotation_ && inertiaRotation_ == glm::normalize(q)) return;
  inertiaRotation_ = glm::normalize(q);
  customInertiaRotation_ = true;
  if (auto* w = PhysicsWorld::Current(); w && slot_) w->RebuildBodyNow(slot_);
}

void Rigidbody::ResetInertiaTensor() {
  customInertia_ = false;
  customInertiaRotation_ = false;
  if (auto* w = PhysicsWorld::Current(); w && slot_) w->RebuildBodyNow(slot_);
}

void Rigidbody::Accumulate(const Vector3& linear, const Vector3& angular, ForceMode mode) {
  // Dropped, not saved: a push given while kinematic does not act if the body turns dynamic later.
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force:
      force_ += linear, torque_ += angular;
      break;
    case ForceMode::Acceleration:
      accel_ += linear, angularAccel_ += angular;
      break;
    case ForceMode::Impulse:
      impulse_ += linear, angularImpulse_ += angular;
      break;
    case ForceMode::VelocityChange:
      velocityChange_ += linear, angularVelocityChange_ += angular;
      break;
  }
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) { Accumulate(f, Vector3(0), mode); }
void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) {
  // Turned to world space at the call, so a later turn of the object does not redirect the push.
  AddForce(transform()->TransformDirection(f), mode);
}
void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) { Accumulate(Vector3(0), t, mode); }
void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) {
  AddTorque(transform()->TransformDirection(t), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
  // The mass-free modes still turn the body by the lever arm, scaled as a push would be.
  Vector3 linear = f;
  ForceMode m = mode;
  // Mass 2 with an acceleration of (0,0,3) becomes a force of (0,0,6): the same linear effect,
  // while the torque now meets the body's inertia.
  if (mode == ForceMode::Acceleration) linear *= mass, m = ForceMode::Force;
  if (mode == ForceMode::VelocityChange) linear *= mass, m = ForceMode::Impulse;
  // Needs the scaled push, so it follows the conversions. With (0,0,6) applied 1 to the +x side of
  // the centre of mass, the torque is (0,-6,0).
  Accumulate(linear, glm::cross(p - worldCenterOfMass(), linear), m);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& at, float radius, float upwardsModifier, ForceMode mode) {
  // The point of the body nearest the blast takes the push.
  Vector3 nearest = worldCenterOfMass();
  // Starting from the centre of mass gives a body without usable colliders a point to push.
  float best = glm::length(nearest - at);
  std::vector<Collider*> cols;
  GetComponentsInChildren<Collider>(cols);
  for (Collider* c : cols) {
    if (c->attachedRigidbody() != this || c->isTrigger) continue;
    const Vector3 q = c->ClosestPoint(at);
    const float d = glm::length(q - at);
    if (d < best) best = d, nearest = q;
  }
  if (radius > 0 && best > radius) return;
  // With radius 10 and the nearest point 4 away, 0.6 of the force is left. A radius of 0 or less
  // means no limit and no falloff.
  const float falloff = radius > 0 ? 1.0f - best / radius : 1.0f;
  // Only the direction uses the lowered centre; the distance above was measured from the real one.
  const Vector3 centre = at - Vector3(0, upwardsModifier, 0);
  Vector3 dir = nearest - centre;
  // Too short to normalise when the point sits on the centre, so the push goes straight up.
  dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : Vector3(0, 1, 0);
  AddForceAtPosition(dir * force * falloff, nearest, mode);
}

bool Rigidbody::IsSleeping() const {
  auto* b = Ready(slot_);
  // Without a live body the answer is false, also after Sleep was called.
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (auto* b = Ready(slot_)) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
  // Set with or without a live body and cleared by WakeUp, so the later of the two calls decides.
  sleepRequested_ = true;
}

void Rigidbody::WakeUp() {
  sleepRequested_ = false;
  if (auto* b = Ready(slot_)) b->activate(true);
}

}  // namespace engine

ENGINE_ENUM(engine::CollisionDetectionMode, {"Discrete", engine::CollisionDetectionMode::Discrete},
            {"Continuous", engine::CollisionDetectionMode::Continuous},
            {"ContinuousDynamic", engine::CollisionDetectionMode::ContinuousDynamic},
            {"ContinuousSpeculative", engine::CollisionDetectionMode::ContinuousSpeculative});
ENGINE_ENUM(engine::RigidbodyInterpolation, {"None", engine::RigidbodyInterpolation::None},
            {"Interpolate", engine::RigidbodyInterpolation::Interpolate});

ENGINE_REFLECT_AS(engine::Rigidbody, engine::Component, "Rigidbody") {
  t.Field("mass", &engine::Rigidbody::mass);
  // Acts on the field added last, so it has to stay directly after mass.
  engine::reflect::RequireAbove(t.fields().back(), 0);  // a mass of 0 or less is no body
  t.Field("drag", &engine::Rigidbody::drag);
  t.Field("angularDrag", &engine::Rigidbody::angularDrag);
  t.Field("useGravity", &engine::Rigidbody::useGravity);
  t.Field("isKinematic", &engine::Rigidbody::isKinematic);
  t.Field("constraints", &engine::Rigidbody::constraints);
  t.Field("collisionDetectionMode", &engine::Rigidbody::collisionDetectionMode);
  t.Field("maxAngularVelocity", &engine::Rigidbody::maxAngularVelocity);
  t.Field("interpolation", &engine::Rigidbody::interpolation);
  t.Method("Sleep", &engine::Rigidbody::Sleep);
  t.Method("WakeUp", &engine::Rigidbody::WakeUp);
}
