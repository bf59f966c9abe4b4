#include "combat/MeleeDamageTrigger.h"

#include "combat/HitEntity.h"
#include "combat/MeleeWeapon.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "player/FactionsManager.h"

ENGINE_REFLECT(MeleeDamageTrigger, engine::Behaviour) {
  t.Field("DebugLog", &MeleeDamageTrigger::DebugLog);
  t.Field("DamageTrigger", &MeleeDamageTrigger::DamageTrigger);
  t.Field("Damage", &MeleeDamageTrigger::Damage);
}

engine::Collider* MeleeDamageTrigger::TriggerCollider() {
  if (!DamageTrigger) DamageTrigger = GetComponent<engine::Collider>();
  return DamageTrigger.Get();
}

void MeleeDamageTrigger::Init(MeleeWeapon* weapon) {
  parentWeapon = weapon;
  owner = GetComponentInParent<HitEntity>();
  // A whole swing's victims fit without growing during play.
  if (hitedObjectsList.capacity() < 16) hitedObjectsList.reserve(16);
}

void MeleeDamageTrigger::SetAttackStatus(bool on) {
  open_ = on;
  if (engine::Collider* c = TriggerCollider()) c->SetEnabled(on);
  if (on) hitedObjectsList.clear();
}

void MeleeDamageTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!open_ || !other) return;
  // A limb or a ragdoll's bone stands for its body: the body is the one hurt,
  // once per window, and the body's faction decides whether it is a friend.
  HitEntity* touched = other->GetComponent<HitEntity>();
  HitEntity* victim = touched ? touched->BodyOwner() : nullptr;
  HitEntity* attacker = owner.Get();
  if (!victim || victim == attacker) return;
  for (const auto& hit : hitedObjectsList)
    if (hit.Get() == victim) return;
  if (DebugLog) engine::log::Info("Boom");
  MeleeWeapon* weapon = parentWeapon.Get();
  if (!weapon) return;
  const ::Faction ownerFaction = attacker ? attacker->Faction : ::Faction::NoneFaction;
  // A friend is not recorded, so it is tested again at its next touch.
  if (FactionsManager::Instance().GetRelations(ownerFaction, victim->Faction) == Relations::Friendly) return;
  const engine::Vector3 at = transform()->position();
  const engine::Vector3 toVictim = victim->transform()->position() + victim->NPCShootVectorOffset() - at;
  const float length = engine::math::Magnitude(toVictim);
  const engine::Vector3 hitVector = length > 0 ? toVictim / length : engine::Vector3(0, 0, 0);
  hitedObjectsList.push_back(victim);
  if (weapon->InflictDamageEvent) weapon->InflictDamageEvent(weapon, attacker, victim, at, hitVector, 0);
  weapon->PlayHitSound(at);
}
