#pragma once
// A collider's share of a bigger body (an arm, the head): damage dealt to it
// goes to the entity it belongs to, so a blast or an area that touches three
// parts of one person treats them as that one person.
#include "combat/HitEntity.h"

class BodyPartDamageReciever : public HitEntity {
 public:
  engine::Ref<HitEntity> RerouteEntity;

  void OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
             const engine::Vector3& hitVector, float defenceReduction) override;

  HitEntity* BodyOwner() override { return RerouteEntity.Get(); }

  // The owner behind a body part, or the entity itself.
  static HitEntity* Resolve(HitEntity* entity);
};
