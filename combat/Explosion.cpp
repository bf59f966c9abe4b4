/*
 * Carries out one blast from start to finish inside Init: it emits the effect, collects the
 * colliders in range, and sends each one that is not ignored to the step for its kind. Before each
 * step, Blast stores the target's point, direction, force and damage in members. Blocked and the
 * step methods read those members rather than taking parameters, so they are meaningful only while
 * the loop is on that target. Damage goes out through HitEntity::OnHit, pushes through the physics
 * body or the target's own ragdoll or prop switch.
 */
#include "combat/Explosion.h"

#include <algorithm>
#include <cmath>

#include "combat/AimedWeapon.h"
#include "combat/BodyPartDamageReciever.h"
#include "combat/HitEntity.h"
#include "combat/RagdollGetUp.h"
#include "combat/RagdollMark.h"
#include "combat/WorldBodies.h"
#include "core/ExplosionSFX.h"
#include "core/PoolManager.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/math/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"

using engine::Vector3;

namespace Game::Effects {

ENGINE_REFLECT(Effect, engine::Behaviour) {}

ENGINE_REFLECT(Explosion, Effect) {
  t.Field("AffectedLayerMask", &Explosion::AffectedLayerMask);
  t.Field("ExplosionBlockerLayerMask", &Explosion::ExplosionBlockerLayerMask);
  t.Field("ExplosionFxPrefab", &Explosion::ExplosionFxPrefab);
  t.Field("ExplosionRange", &Explosion::ExplosionRange);
  t.Field("MaxDamage", &Explosion::MaxDamage);
  t.Field("DamageType", &Explosion::DamageType);
  t.Field("ChangeHumanOnRagdoll", &Explosion::ChangeHumanOnRagdoll);
  t.Field("MaxForce", &Explosion::MaxForce);
  t.Field("ForceMultipliers", &Explosion::ForceMultipliers);
  t.Field("explosionInitiator", &Explosion::explosionInitiator);
  t.Field("explodedEntities", &Explosion::explodedEntities);
}

namespace {
const Vector3 Up(0, 1, 0);
}

// ---------------------------------------------------------------- triggering

void Explosion::Init(HitEntity* initiator, IgnoredObjects ignored) {
  Init(initiator, MaxDamage, ExplosionRange, ignored);
}

// MaxForce is written before delegating because the whole blast runs inside the delegated call.
void Explosion::Init(HitEntity* initiator, float maxDamage, float explosionRange, float explosionForce,
                     IgnoredObjects ignored) {
  MaxForce = explosionForce;
  Init(initiator, maxDamage, explosionRange, ignored);
}

// The initiator and damage must be set before Blast reads them. The return to the pool comes last,
// so a death during the blast cannot draw this same object for its own explosion while it is still
// working.
void Explosion::Init(HitEntity* initiator, float maxDamage, float explosionRange, IgnoredObjects ignored) {
  explosionInitiator = initiator;
  currentMaxDamage = maxDamage;
  ExplosionRange = explosionRange;
  MaxDamage = maxDamage;
  if (auto* fx = Game::Character::Extras::ExplosionSFX::Instance())
    fx->Emit(transform()->position(), ExplosionFxPrefab.Get());
  else
    engine::log::Error("Explosion {}: the scene has no explosion effect to show it", gameObject()->name);
  Blast(ignored);
  explosionInitiator = nullptr;
  PoolManager::Instance()->ReturnToPool(gameObject());
}

// ---------------------------------------------------------------- the blast

void Explosion::Blast(IgnoredObjects ignored) {
  if (explodedEntities.capacity() < ExplodedEntitiesCapacity) explodedEntities.reserve(ExplodedEntitiesCapacity);
  const Vector3 position = transform()->position();
  engine::Physics::OverlapSphere(position, ExplosionRange, overlaps, AffectedLayerMask);
  for (engine::Collider* collider : overlaps) {
    if (IsIgnored(collider, ignored)) continue;
    currentTargetPos = collider->ClosestPointOnBounds(position);
    const Vector3 v = currentTargetPos - position;
    currentDistance = engine::math::Magnitude(v);
    // A target point at the centre has no direction. It gets a zero vector instead of a division
    // by zero, and still takes full damage.
    currentDirection = currentDistance > 1e-6f ? v / currentDistance : Vector3(0, 0, 0);
    // Linear falloff: with range 10, damage 100 and force 1000, a point 2.5 away gives k = 0.75,
    // so 75 damage and 750 force. A range of zero gives k = 0.
    const float k = ExplosionRange > 0 ? 1 - currentDistance / ExplosionRange : 0;
    currentForce = MaxForce * k;
    currentDamage = currentMaxDamage * k;

    engine::SceneObject* object = collider->gameObject();
    switch (Classify(object)) {
      case ExplodableTypes::HitEntity:
        HitEntityStep(object->GetComponent<HitEntity>());
        break;
      case ExplodableTypes::BodyPartDMGReceiver:
        HitEntityStep(object->GetComponent<BodyPartDamageReciever>()->RerouteEntity.Get());
        break;
      case ExplodableTypes::PDO:
        PropStep(object);
        break;
      case ExplodableTypes::Ragdoll:
        RagdollStep(object);
        break;
      case ExplodableTypes::None:
      case ExplodableTypes::Rigidbody:
        break;
    }
  }
  // A nested blast (an entity dying and exploding in turn) runs on its own
  // object, so clearing here never cuts another blast's list short.
  explodedEntities.clear();
}

// Matches through the hierarchy, so one entry covers the colliders on child objects as well. Null
// entries are skipped.
bool Explosion::IsIgnored(const engine::Collider* collider, IgnoredObjects ignored) {
  const engine::Transform* t = collider->transform();
  for (const engine::SceneObject* o : ignored)
    if (o && t->IsChildOf(o->transform())) return true;
  return false;
}

// Tests the line from the blast centre to the current target point; trigger colliders do not count
// as cover.
bool Explosion::Blocked() const {
  return engine::Physics::Linecast(transform()->position(), currentTargetPos, ExplosionBlockerLayerMask,
                                   engine::QueryTriggerInteraction::Ignore);
}

// The order decides for objects with several components: a PhysicalProp that is also a HitEntity
// is only pushed, not damaged. An object with nothing but a rigidbody yields None and is left
// alone.
ExplodableTypes Explosion::Classify(const engine::SceneObject* object) const {
  if (object->GetComponent<PhysicalProp>()) return ExplodableTypes::PDO;
  if (object->GetComponent<BodyPartDamageReciever>()) return ExplodableTypes::BodyPartDMGReceiver;
  if (object->GetComponent<HitEntity>()) return ExplodableTypes::HitEntity;
  if (object->GetComponent<RagdollMark>()) return ExplodableTypes::Ragdoll;
  return ExplodableTypes::None;
}

// ---------------------------------------------------------------- targets

void Explosion::HitEntityStep(HitEntity* entity) {
  // The null test also covers a body part whose RerouteEntity is gone.
  if (!entity || !entity->isActiveAndEnabled()) return;
  // Several colliders can lead to one entity, which is hurt once, by the first unblocked collider
  // in the overlap list. A blocked collider is not recorded, so another part of the same entity
  // can still take the hit.
  for (const auto& hit : explodedEntities)
    if (hit.Get() == entity) return;
  if (Blocked()) return;
  // The final 0 is the defence reduction: a blast has no piercing, so the target's defence counts
  // in full.
  entity->OnHit(DamageType, explosionInitiator.Get(), currentDamage, currentTargetPos, currentDirection, 0);
  explodedEntities.emplace_back(entity);
  if (!ChangeHumanOnRagdoll) return;
  PushEntity(entity);
}

// Tries the kinds in turn: people, then lying ragdolls, then vehicle shells. An entity of none of
// these kinds is damaged but not pushed.
void Explosion::PushEntity(HitEntity* entity) {
  if (auto* person = dynamic_cast<Knockable*>(entity)) {
    if (person->KnockedOutForGood() || person->BlastProof()) return;
    if (auto* npc = dynamic_cast<NpcRagdollStatus*>(entity); npc && !npc->Ragdollable()) return;
    // With force 750 and a human multiplier of 5, the push is 3750 along the blast direction plus
    // 1 upwards.
    person->ReplaceOnRagdoll(true, currentDirection * currentForce * ForceMultipliers.human + Up);
    return;
  }
  // A lying ragdoll's own status shares its object with the body's get-up
  // controller: a body already rising is sent back to physics, or the get-up
  // would stand it up again in mid-flight.
  if (auto* getUp = entity->GetComponent<RagdollGetUp>()) {
    getUp->SetRagdollWakeUpStatus(false);
    ExplodeRigidbody(entity->GetComponentInParent<engine::Rigidbody>(), ForceMultipliers.ragdoll);
    return;
  }
  if (auto* shell = dynamic_cast<VehicleShell*>(entity)) {
    if (VehicleBody* vehicle = shell->RootVehicle())
      VehiclePush(vehicle->MainRigidbody(), vehicle->BodyKind() == VehicleBody::Kind::Heavy);
  }
}

// Adds a random lift of 0.3 to 1 to the direction and a spin about a horizontal axis, whose sign
// depends on whether the blast pushes downwards. For direction (1, 0, 0), lift 0.5, force 750 and
// multiplier 0.3, the impulse is (225, 112.5, 0). A vertical or zero direction gives no spin.
void Explosion::VehiclePush(engine::Rigidbody* body, bool heavy) {
  if (!body) return;
  const float m = heavy ? ForceMultipliers.hevyVehicle : ForceMultipliers.car;
  const Vector3 lift = Up * engine::Random::Global().Range(0.3f, 1.0f);
  const Vector3 spin = engine::math::Cross(currentDirection, Up) * (currentDirection.y < 0 ? 1.0f : -1.0f);
  const Vector3 force = (currentDirection + lift) * currentForce * m;
  // The torque is scaled by mass, while the linear impulse is not, so a heavier vehicle gains less
  // speed from the same blast.
  const Vector3 torque = spin * currentForce * m * body->mass;
  ExplodeRigidbody(body, force, torque);
}

void Explosion::ExplodeRigidbody(engine::Rigidbody* body, float multiplier) {
  ExplodeRigidbody(body, currentDirection * currentForce * multiplier, Vector3(0, 0, 0));
}

void Explosion::ExplodeRigidbody(engine::Rigidbody* body, const Vector3& force, const Vector3& torque) {
  // A body of exactly MinMassToBeExploded is still pushed. The cover test is needed here because
  // ragdoll parts arrive without an earlier one.
  if (!body || body->mass < MinMassToBeExploded || Blocked()) return;
  body->AddForce(force, engine::ForceMode::Impulse);
  if (torque != Vector3(0, 0, 0)) body->AddTorque(torque, engine::ForceMode::Impulse);
}

// Props have no mass limit here; the prop itself receives the force as it is switched to dynamic.
void Explosion::PropStep(engine::SceneObject* object) {
  auto* prop = object->GetComponent<PhysicalProp>();
  if (!prop || Blocked()) return;
  prop->ReplaceOnDynamic(currentDirection * currentForce * ForceMultipliers.PDO, Vector3(0, 0, 0));
}

// Ragdoll parts are pushed without taking damage. A part with no rigidbody is dropped by the null
// test in ExplodeRigidbody.
void Explosion::RagdollStep(engine::SceneObject* object) {
  ExplodeRigidbody(object->GetComponent<engine::Rigidbody>(), ForceMultipliers.ragdoll);
}

}  // namespace Game::Effects
