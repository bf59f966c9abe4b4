#pragma once
// The bridge from the attack queue to the damage path: an attack that reaches
// this receiver becomes a melee hit on its hit entity.
//
// In data: { "type": "AttackableHitEntity", "m_HitEntity": { "$component": { "object": ".", "type": "HitEntity" } } }
#include "combat/AttackSystem/Attack.h"
#include "combat/AttackSystem/AttackModifier.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class HitEntity;
namespace engine {
class Rigidbody;
}

namespace Qelvar::AttaskSystem {

class AttackableHitEntity : public engine::Behaviour, public IAttackReceiver {
 public:
  engine::Ref<HitEntity> m_HitEntity;
  ProtectorList m_Protectors;

  void Awake() override;
  // Going back to the pool (or out of play) lets go of the attacks on the way:
  // they report Miss when the entity had died, Fail when it left alive.
  void OnDisable() override;

  bool CanBeAttaked(IAttackSource* source) override;
  ProtectorList Protectors() const override { return m_Protectors; }
  AttackResult ProcessDamage(Attack& attack) override;

 private:
  engine::Ref<engine::Rigidbody> m_Rigidbody;
};

}  // namespace Qelvar::AttaskSystem
