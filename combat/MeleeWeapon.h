#pragma once
// Fists, knives, two-handed weapons and axes. A swing casts no ray: each swing
// animation owns a trigger that is switched on for a window of the swing and
// hurts every entity it touches once. The hero's swings follow his upgrades.
#include <vector>

#include "combat/Weapon.h"
#include "engine/routine/Routine.h"

class MeleeDamageTrigger;
class StatsManager;

struct MeleeAnim {
  MeleeAttackState AnimationState = MeleeAttackState::None;
  engine::Ref<MeleeDamageTrigger> DamageTrigger;
  float AnimationLength = 0;  // seconds, scaled by the attack speed

  static void Reflect(engine::reflect::FieldList<MeleeAnim>& t);
};

class MeleeWeapon : public Weapon {
 public:
  static constexpr float AlarmRange = 5;
  // The hit window opens after this share of the swing.
  static constexpr float WindowOpensAt = 0.2f;

  // Fields, in data order.
  MeleeWeaponType MeleeType = MeleeWeaponType::Hand;
  std::vector<MeleeAnim> MeleeAnimations;

  void Init() override;
  void DeInit() override;
  void Attack(HitEntity*) override {}
  void Attack(HitEntity*, const engine::Vector3&) override {}
  void Attack(HitEntity*, HitEntity*) override {}

  // Idle on cool-down, None without animations, else a random swing's state.
  int GetMeleeAttackState();
  void MeleeAttack(int attackState);
  // Takes a faster MeleeWeaponAttackSpeed from the hero's stats; never a slower one.
  void UpdateStats(const StatsManager& stats);
  void SetDamage(float damage);

  float AttackSpeed() const { return meleeWeaponPlayerAttackSpeed; }
  int LastAnimationIndex() const { return animationRandom; }

 protected:
  void SetUp() override;

 private:
  void ApplyAttackSpeed(float speed);
  engine::Routine Window(MeleeDamageTrigger* trigger, float length);

  int animationRandom = 0;
  float meleeWeaponPlayerAttackSpeed = 1;
  float baseDelay = 0;
  std::vector<float> animationsLength;
};
