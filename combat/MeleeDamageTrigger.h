#pragma once
// The hurting part of a swing: a trigger collider that, while its window is
// open, hits every non-friendly entity it touches once.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Collider;
}
class HitEntity;
class MeleeWeapon;

class MeleeDamageTrigger : public engine::Behaviour {
 public:
  // Fields, in data order.
  bool DebugLog = false;
  engine::Ref<engine::Collider> DamageTrigger;  // unset: the collider on this object
  float Damage = 0;                             // a copy of the weapon's; the hit uses the weapon's own

  void Init(MeleeWeapon* weapon);
  // Opening the window also forgets who was hit in the last one.
  void SetAttackStatus(bool on);
  bool IsOpen() const { return open_; }

  void OnTriggerEnter(engine::Collider* other) override;

 private:
  engine::Collider* TriggerCollider();

  engine::Ref<HitEntity> owner;
  engine::Ref<MeleeWeapon> parentWeapon;
  std::vector<engine::Ref<HitEntity>> hitedObjectsList;
  bool open_ = false;
};
