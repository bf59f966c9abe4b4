/*
 * Passes a hit on a body part unchanged to the entity in RerouteEntity, and drops it when there is
 * none.
 */
#include "combat/BodyPartDamageReciever.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(BodyPartDamageReciever, HitEntity) { t.Field("RerouteEntity", &BodyPartDamageReciever::RerouteEntity); }

void BodyPartDamageReciever::OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
                                   const engine::Vector3& hitVector, float defenceReduction) {
  if (HitEntity* target = RerouteEntity.Get())
    target->OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
}

HitEntity* BodyPartDamageReciever::Resolve(HitEntity* entity) {
  // Follows a single link, and a part without a target yields null, not itself.
  if (auto* part = dynamic_cast<BodyPartDamageReciever*>(entity)) return part->RerouteEntity.Get();
  return entity;
}
