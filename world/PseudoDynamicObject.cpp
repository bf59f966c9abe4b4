/*
 * Switches a prop between resting without a body of its own and moving as a rigid body. Awake
 * records the pose to return to; a strong collision or an outside call reaches ReplaceOnDynamic,
 * which provides the body and starts ClampSpeed; OnDisable undoes this once the object is
 * inactive. The alreadyDynamic flag keeps the switch from being made twice in between.
 */
#include "world/PseudoDynamicObject.h"

#include "engine/anim/Animation.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

using engine::Vector3;
namespace math = engine::math;

ENGINE_REFLECT(PseudoDynamicObject, engine::Behaviour) {
  t.Field("BodyMass", &PseudoDynamicObject::BodyMass);
  t.Field("StayImpulse", &PseudoDynamicObject::StayImpulse);
  t.Field("MaxVelocity", &PseudoDynamicObject::MaxVelocity);
  t.Field("isAnimated", &PseudoDynamicObject::isAnimated);
  t.Field("IsDebug", &PseudoDynamicObject::IsDebug);
}

void PseudoDynamicObject::Awake() {
  initialPosition = transform()->position();
  initialRotation = transform()->rotation();
  // A loose prop is a rigid body, and a moving body needs a convex shape.
  if (auto* mesh = GetComponent<engine::MeshCollider>()) mesh->convex = true;
}

void PseudoDynamicObject::StopAnimation() {
  if (!isAnimated) return;
  if (auto* anim = GetComponent<engine::Animation>()) anim->Stop();
}

void PseudoDynamicObject::OnCollisionEnter(const engine::Collision& collision) {
  // Contacts without a rigid body, such as static ground, cannot free a prop, and a loose one is
  // left to the physics.
  if (alreadyDynamic || !collision.rigidbody) return;
  const float impulse = math::Magnitude(collision.impulse);
  if (IsDebug) engine::log::Info("PDO collision impule = {}", impulse);
  if (impulse < StayImpulse) return;
  StopAnimation();
  // What broke through keeps the speed it came with.
  collision.rigidbody->SetVelocity(collision.relativeVelocity);
  ReplaceOnDynamic(Vector3(0), Vector3(0));
}

// The switch happens once, but the impulses are applied on each call, so a loose prop can be
// pushed again. The direction argument serves as a torque impulse.
void PseudoDynamicObject::ReplaceOnDynamic(const Vector3& force, const Vector3& direction) {
  StopAnimation();
  if (!alreadyDynamic) {
    alreadyDynamic = true;
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    if (!body) body = gameObject()->AddComponent<engine::Rigidbody>();
    body->mass = static_cast<float>(BodyMass);
    body->isKinematic = false;
    body->useGravity = true;
    ownRigidbody = body;
    engine::StartRoutine(this, ClampSpeed());
  }
  if (engine::Rigidbody* body = ownRigidbody.Get()) {
    body->AddForce(force, engine::ForceMode::Impulse);
    body->AddTorque(direction, engine::ForceMode::Impulse);
  }
}

engine::Routine PseudoDynamicObject::ClampSpeed() {
  const double until = engine::Time::time() + RigidbodyClampSpeedPeriod;
  while (engine::Time::time() < until) {
    co_await engine::WaitForEndOfFrame();
    engine::Rigidbody* body = ownRigidbody.Get();
    // Without a body the routine idles until its time is up.
    if (!alreadyDynamic || !body) continue;
    const Vector3 v = body->velocity();
    const float speed = math::Magnitude(v);
    // Only the length changes: a speed of 100 under a limit of 75 is scaled by 0.75.
    if (speed > MaxVelocity) body->SetVelocity(v * (MaxVelocity / speed));
  }
}

void PseudoDynamicObject::OnDisable() {
  // Only the object going away (its sector streaming out) puts the prop back;
  // switching off this component alone leaves a loose prop loose.
  if (gameObject()->activeInHierarchy() || !alreadyDynamic) return;
  if (engine::Rigidbody* body = ownRigidbody.Get()) engine::World::Destroy(body);
  ownRigidbody.Reset();
  alreadyDynamic = false;
  transform()->SetPositionAndRotation(initialPosition, initialRotation);
  if (isAnimated)
    if (auto* anim = GetComponent<engine::Animation>()) anim->SetEnabled(true);
  // Ends a ClampSpeed still within its period, so it cannot overlap the one started when the prop
  // next breaks loose.
  engine::StopAllRoutines(this);
}
