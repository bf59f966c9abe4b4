/*
 * Turns an attack from the queue into a hit on the referenced HitEntity and reports the outcome as
 * an AttackResult. Awake fetches the rigidbody whose centre of mass becomes the hit point,
 * ProcessDamage deals the damage, and OnDisable has the AttackManager release this receiver. The
 * entity reference is read anew in each call, so an entity that is gone gives a result.
 */
#include "combat/AttackSystem/AttackableHitEntity.h"

#include <exception>

#include "combat/AttackSystem/AttackManager.h"
#include "combat/HitEntity.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"

namespace Qelvar::AttaskSystem {

ENGINE_REFLECT(AttackableHitEntity, engine::Behaviour) {
  t.Field("m_HitEntity", &AttackableHitEntity::m_HitEntity);
  t.Field("m_Protectors", &AttackableHitEntity::m_Protectors);
}

void AttackableHitEntity::Awake() { m_Rigidbody.Reset(GetComponent<engine::Rigidbody>()); }

void AttackableHitEntity::OnDisable() {
  const HitEntity* entity = m_HitEntity.Get();
  AttackManager::ReleaseReceiver(this, entity && entity->IsDead() ? AttackResult::Miss : AttackResult::Fail);
}

bool AttackableHitEntity::CanBeAttaked(IAttackSource*) {
  const HitEntity* entity = m_HitEntity.Get();
  return entity && !entity->IsDead();
}

AttackResult AttackableHitEntity::ProcessDamage(Attack& attack) {
  HitEntity* entity = m_HitEntity.Get();
  if (!entity) {
    engine::log::Warning("AttackableHitEntity on {}: no hit entity to take the attack", gameObject()->name);
    return AttackResult::Fail;
  }
  // Checked before the hit, so an entity already dead gives Miss and Death is left for the hit
  // that kills.
  if (entity->IsDead()) return AttackResult::Miss;
  try {
    HitEntity* owner = nullptr;
    // An attack source need not be a component; one that isn't leaves the hit without an owner.
    if (const auto* source = dynamic_cast<const engine::Component*>(attack.Source()))
      owner = source->GetComponent<HitEntity>();
    const engine::Rigidbody* body = m_Rigidbody.Get();
    const engine::Vector3 at = body ? body->worldCenterOfMass() : engine::Vector3(0);
    entity->OnHit(DamageType::MeleeHit, owner, attack.Damage(), at, engine::Vector3(0), 0);
    return entity->IsDead() ? AttackResult::Death : AttackResult::Damage;
  } catch (const std::exception& e) {
    engine::log::Error("AttackableHitEntity on {}: the hit failed: {}", gameObject()->name, e.what());
    return AttackResult::Fail;
  }
}

}  // namespace Qelvar::AttaskSystem
