/*
 * Tracks the colliders inside a trigger volume between Activate and Deactivate, and in its
 * damaging form hits the entities behind them periodically. Activate switches the trigger on and
 * gathers what is already inside with an overlap query; trigger events then keep the list current.
 * FixedUpdate ends a timed area, moves the radius and runs the damage tic. The flag effectIsActive
 * is shared by the whole hierarchy and guards against double starts and stops. DamageOverTimeArea
 * adds two lists that must agree: the entities to hit, and which collider brought each of them in.
 */
#include "combat/EffectArea.h"

#include <algorithm>

#include "combat/BodyPartDamageReciever.h"
#include "combat/HitEntity.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Registry.h"
#include "engine/render/DebugDraw.h"
#include "engine/time/Time.h"

using engine::Collider;
using engine::Vector3;

ENGINE_REFLECT(EffectArea, engine::Behaviour) {
  t.Field("DebugLog", &EffectArea::DebugLog);
  t.Field("TriggerCollider", &EffectArea::TriggerCollider);
  t.Field("EffectDuration", &EffectArea::EffectDuration);
  t.Field("AffectedLayers", &EffectArea::AffectedLayers);
  t.Field("VisualEffects", &EffectArea::VisualEffects);
  // The cast picks the overload without an initiator, since Activate has two.
  t.Method("Activate", static_cast<void (EffectArea::*)()>(&EffectArea::Activate));
  t.Method("Deactivate", &EffectArea::Deactivate);
}

ENGINE_REFLECT(EffectGrowingArea, EffectArea) {
  t.Field("DebugLog_EGArea", &EffectGrowingArea::DebugLog_EGArea);
  t.Field("MinRadius", &EffectGrowingArea::MinRadius);
  t.Field("MaxRadius", &EffectGrowingArea::MaxRadius);
  t.Field("GrowPerSecond", &EffectGrowingArea::GrowPerSecond);
  t.Field("StartFromMin", &EffectGrowingArea::StartFromMin);
}

ENGINE_REFLECT(DamageOverTimeArea, EffectGrowingArea) {
  t.Field("DebugLog_DoTArea", &DamageOverTimeArea::DebugLog_DoTArea);
  t.Field("TicPeriod", &DamageOverTimeArea::TicPeriod);
  t.Field("DamagePerTic", &DamageOverTimeArea::DamagePerTic);
  t.Field("DamageType", &DamageOverTimeArea::DamageType);
}

namespace {
double Now() { return engine::Time::time(); }

// The item is passed as an untyped address so that one search serves lists of Refs and of raw
// pointers.
template <class T>
bool Listed(const std::vector<T>& list, const void* item) {
  return std::any_of(list.begin(), list.end(), [item](const auto& e) { return e == item; });
}
}  // namespace

// ---------------------------------------------------------------- the visual effect

void EffectArea::StartVisual() {
  if (BaseFX* fx = VisualEffects.Get()) fx->StartEffect();
}

void EffectArea::StopVisual() {
  if (BaseFX* fx = VisualEffects.Get()) fx->StopEffect();
}

// ---------------------------------------------------------------- lifecycle

void EffectArea::Awake() {
  if (!TriggerCollider) TriggerCollider = GetComponent<Collider>();
  if (Collider* trigger = TriggerCollider.Get()) {
    trigger->isTrigger = true;
    // The trigger stays off until Activate, so no contents are reported before the area starts.
    trigger->SetEnabled(false);
  } else {
    engine::log::Error("EffectArea {}: no trigger collider", gameObject()->name);
  }
  if (BaseFX* fx = VisualEffects.Get()) {
    fx->EffectDuration = EffectDuration;
    StartVisual();
  }
}

void EffectArea::OnEnable() {
  if (Permanent()) Activate();
}

void EffectArea::OnDisable() {
  if (Permanent()) Deactivate();
}

void EffectArea::FixedUpdate() {
  // Without the test for 0, a permanent area of duration 0 would end on its first step, as the
  // elapsed time is already at least 0.
  if (effectIsActive && EffectDuration != 0 && Now() - activationTime >= EffectDuration) Deactivate();
}

void EffectArea::Activate(HitEntity* initiator) {
  // Stored before the start, so hits dealt by the area can name their maker. The call below is
  // virtual and runs the derived class's start; on an area already active only the initiator
  // changes.
  areaInitiator = initiator;
  Activate();
}

void EffectArea::Activate() {
  if (effectIsActive) return;
  effectIsActive = true;
  activationTime = Now();
  Collider* trigger = TriggerCollider.Get();
  if (trigger) trigger->SetEnabled(true);
  // The qualified call bypasses overrides and only fills affectedColliders; DamageOverTimeArea
  // adds the entities itself afterwards. A trigger event for the same collider later adds nothing,
  // because AddCollider refuses duplicates.
  for (Collider* c : CheckTrigger(trigger)) EffectArea::TriggerEnter(c);
  StartEffect();
  StartVisual();
}

void EffectArea::Deactivate() {
  if (!effectIsActive) return;
  if (Collider* trigger = TriggerCollider.Get()) trigger->SetEnabled(false);
  affectedColliders.clear();
  effectIsActive = false;
  StopEffect();
  StopVisual();
}

void EffectArea::StartEffect() {
  if (!DebugLog) return;
  for (const auto& ref : affectedColliders)
    if (Collider* c = ref.Get())
      engine::log::Info("EffectArea {}: {} inside", gameObject()->name, c->gameObject()->name);
}

// ---------------------------------------------------------------- contents

std::span<Collider* const> EffectArea::CheckTrigger(Collider* trigger) {
  const Vector3 position = transform()->position();
  const auto none = engine::QueryTriggerInteraction::Ignore;
  const Vector3 centre = trigger ? position + trigger->center : position;
  if (auto* sphere = dynamic_cast<engine::SphereCollider*>(trigger)) {
    engine::Physics::OverlapSphere(centre, sphere->radius, overlapBuffer, AffectedLayers, none);
  } else if (auto* box = dynamic_cast<engine::BoxCollider*>(trigger)) {
    engine::Physics::OverlapBox(centre, box->bounds().extents, overlapBuffer, transform()->rotation(), AffectedLayers,
                                none);
  } else if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(trigger)) {
    Vector3 axis(0, 0, 0);
    axis[std::clamp(capsule->direction, 0, 2)] = 1;
    // Half the distance between the centres of the capsule's end spheres: height 2 and radius 0.5
    // give 0.5 each way. A capsule no taller than its diameter gives 0 and is queried as a sphere.
    const Vector3 half = axis * std::max(capsule->height * 0.5f - capsule->radius, 0.0f);
    if (DebugLog) engine::render::DebugDraw::Line(centre - half, centre + half, engine::Color(1, 0, 0, 1));
    engine::Physics::OverlapCapsule(centre - half, centre + half, capsule->radius, overlapBuffer, AffectedLayers, none);
  } else {
    // Without a trigger, or with another collider shape, the query falls back to a sphere of
    // radius 1 at the object's position.
    engine::Physics::OverlapSphere(position, 1, overlapBuffer, AffectedLayers, none);
  }
  // The result is a view of overlapBuffer, so it must be used before the next query on this area.
  return overlapBuffer;
}

bool EffectArea::Contains(const Collider* collider) const { return Listed(affectedColliders, collider); }

// Replaces the earlier list, which also outlasts Deactivate. It is consulted only on entry, so a
// collider already inside stays until it leaves.
void EffectArea::SetIgnorable(std::span<Collider* const> colliders) {
  ignoreColliders.assign(colliders.begin(), colliders.end());
}

bool EffectArea::AddCollider(Collider* collider) {
  if (!collider || collider == TriggerCollider.Get()) return false;
  if (!AffectedLayers.Contains(collider->gameObject()->layer())) return false;
  if (Listed(ignoreColliders, collider) || Contains(collider)) return false;
  affectedColliders.emplace_back(collider);
  return true;
}

bool EffectArea::RemoveCollider(Collider* collider) {
  auto it = std::find(affectedColliders.begin(), affectedColliders.end(), collider);
  if (it == affectedColliders.end()) return false;
  affectedColliders.erase(it);
  return true;
}

void EffectArea::TriggerEnter(Collider* other) { AddCollider(other); }
void EffectArea::TriggerExit(Collider* other) { RemoveCollider(other); }

// ---------------------------------------------------------------- growing

void EffectGrowingArea::Awake() {
  EffectArea::Awake();
  sphereTriggerCollider = dynamic_cast<engine::SphereCollider*>(TriggerCollider.Get());
  defaultRadius = StartFromMin ? MinRadius : MaxRadius;
  currRadius = defaultRadius;
  if (engine::SphereCollider* sphere = sphereTriggerCollider.Get()) sphere->radius = defaultRadius;
}

void EffectGrowingArea::Activate() {
  // The radius is back at its start before the first contents are gathered.
  currRadius = defaultRadius;
  if (engine::SphereCollider* sphere = sphereTriggerCollider.Get()) sphere->radius = defaultRadius;
  EffectArea::Activate();
}

void EffectGrowingArea::FixedUpdate() {
  EffectArea::FixedUpdate();
  // With limits 1 and 3 and 0.5 added per step, the radius runs from 1 through 3 to 3.5 and then
  // rests there until the next Activate.
  if (!effectIsActive || GrowPerSecond == 0) return;
  // Tested before the change, so the radius ends one step beyond its limit and stays there.
  if (currRadius < MinRadius || currRadius > MaxRadius) return;
  currRadius += GrowPerSecond * engine::Time::fixedDeltaTime();
  if (engine::SphereCollider* sphere = sphereTriggerCollider.Get()) sphere->radius = currRadius;
}

void EffectGrowingArea::SetAreaRadius(float radius) {
  // While the area is still growing, the next fixed step writes currRadius over this value.
  if (engine::SphereCollider* sphere = sphereTriggerCollider.Get()) sphere->radius = radius;
}

// ---------------------------------------------------------------- damage over time

void DamageOverTimeArea::Activate() {
  // Tested before the base call, which resets the radius even on an active area; a repeated
  // Activate would otherwise shrink or enlarge an area in mid-growth.
  if (effectIsActive) return;
  EffectGrowingArea::Activate();
  // The first contents came in through the base's entry step; their entities join here.
  for (const auto& ref : affectedColliders)
    if (Collider* c = ref.Get()) AddEntityOf(c);
}

void DamageOverTimeArea::Deactivate() {
  if (!effectIsActive) return;
  EffectGrowingArea::Deactivate();
  // Cleared together, since entityColliders explains why each entity is listed. With both empty, a
  // tic in the same step as the timeout hits nobody.
  affectedHitEntities.clear();
  entityColliders.clear();
}

void DamageOverTimeArea::FixedUpdate() {
  EffectGrowingArea::FixedUpdate();
  const double now = Now();
  // The timer isn't restarted by Activate, so the first hit needn't wait a full period.
  if (now - lastTicTime < TicPeriod) return;
  DamageTic();
  // Counted from this step, not from the ideal due time: a period of 0.05 with steps of 0.02 gives
  // tics 0.06 apart. A long delay therefore costs tics and never causes a burst of them.
  lastTicTime = now;
}

void DamageOverTimeArea::DamageTic() {
  // A hit may kill, and a death may take other entities with it, so the list
  // is walked by index and the dead are dropped as they are met.
  for (size_t i = 0; i < affectedHitEntities.size();) {
    HitEntity* e = affectedHitEntities[i].Get();
    // A disabled entity is passed over but stays listed, so it is hit again once it is enabled.
    if (e && e->isActiveAndEnabled()) {
      e->OnHit(DamageType, areaInitiator.Get(), DamagePerTic, Vector3(0), Vector3(0), 0);
      if (DebugLog_DoTArea)
        engine::log::Info("DamageOverTimeArea {}: {} hit", gameObject()->name, e->gameObject()->name);
      // The hit may have changed the list, for instance by deactivating the area, so the entry
      // must still be at this index before it is erased. After the erase the next entity sits at
      // i, hence no increment.
      if (i < affectedHitEntities.size() && affectedHitEntities[i].Get() == e && e->IsDead()) {
        affectedHitEntities.erase(affectedHitEntities.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    ++i;
  }
}

void DamageOverTimeArea::TriggerEnter(Collider* other) {
  EffectGrowingArea::TriggerEnter(other);
  // Entities join only while the area is active, which keeps the list empty between Deactivate and
  // the next start.
  if (effectIsActive) AddEntityOf(other);
}

void DamageOverTimeArea::TriggerExit(Collider* other) {
  EffectGrowingArea::TriggerExit(other);
  RemoveEntityOf(other);
}

void DamageOverTimeArea::AddEntityOf(Collider* collider) {
  if (!collider || collider == TriggerCollider.Get()) return;
  // Resolving first makes an arm and a head of one body count as one entity, hit once per tic.
  HitEntity* entity = BodyPartDamageReciever::Resolve(collider->GetComponent<HitEntity>());
  if (!entity || Listed(ignoreHitEntities, entity)) return;
  const bool known = std::any_of(entityColliders.begin(), entityColliders.end(),
                                 [collider](const EntityCollider& ec) { return ec.collider == collider; });
  // Each collider is recorded once, even when its entity is already listed; RemoveEntityOf relies
  // on these records to tell when the last one has left.
  if (!known) entityColliders.push_back({collider, entity});
  if (!IsAffected(entity)) affectedHitEntities.emplace_back(entity);
}

void DamageOverTimeArea::RemoveEntityOf(Collider* collider) {
  auto it = std::find_if(entityColliders.begin(), entityColliders.end(),
                         [collider](const EntityCollider& ec) { return ec.collider == collider; });
  if (it == entityColliders.end()) return;
  // Copied out because the erase invalidates the iterator.
  HitEntity* entity = it->entity;
  entityColliders.erase(it);
  // When the arm leaves while the head is inside, the head's record keeps the entity listed.
  const bool stillInside = std::any_of(entityColliders.begin(), entityColliders.end(),
                                       [entity](const EntityCollider& ec) { return ec.entity == entity; });
  if (stillInside) return;
  auto e = std::find(affectedHitEntities.begin(), affectedHitEntities.end(), entity);
  // The entity may be missing here, as DamageTic drops the dead without touching the collider
  // records.
  if (e != affectedHitEntities.end()) affectedHitEntities.erase(e);
}

bool DamageOverTimeArea::IsAffected(const HitEntity* entity) const { return Listed(affectedHitEntities, entity); }

// Checked only when an entity joins, so set it before Activate to cover those already inside; an
// entity listed earlier goes on being hit.
void DamageOverTimeArea::SetIgnorable(std::span<HitEntity* const> entities) {
  ignoreHitEntities.assign(entities.begin(), entities.end());
}
