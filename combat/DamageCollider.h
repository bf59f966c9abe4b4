#pragma once
// A static damaging object: every hit entity whose body keeps touching it is
// hurt once per physics step of contact, with one value for the hero's side
// and one for everyone else.
#include "combat/HitEntity.h"

namespace engine {
struct Collision;
}

class DamageCollider : public HitEntity {
 public:
  float m_PlayerDamage = 0;
  float m_OtherDamage = 0;

  void OnCollisionStay(const engine::Collision& collision) override;
  // The first touch hurts too: a body resting on the plate after one step is already in contact.
  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void Touch(const engine::Collision& collision);
};
