/*
 * Runs swings as timed hit windows. GetMeleeAttackState picks a swing at random, and MeleeAttack,
 * given a state, starts the Window routine that opens and shuts the trigger of the matching
 * animation. SetUp stores the delay and lengths before any scaling, and every change of attack
 * speed is worked out from those copies.
 */
#include "combat/MeleeWeapon.h"

#include "combat/HitEntity.h"
#include "combat/HitEntityRegistry.h"
#include "combat/MeleeDamageTrigger.h"
#include "engine/math/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"

void MeleeAnim::Reflect(engine::reflect::FieldList<MeleeAnim>& t) {
  t.Field("AnimationState", &MeleeAnim::AnimationState);
  t.Field("DamageTrigger", &MeleeAnim::DamageTrigger);
  t.Field("AnimationLength", &MeleeAnim::AnimationLength);
}

ENGINE_REFLECT(MeleeWeapon, Weapon) {
  t.Field("MeleeType", &MeleeWeapon::MeleeType);
  t.Field("MeleeAnimations", &MeleeWeapon::MeleeAnimations);
  t.Method("MeleeAttack", &MeleeWeapon::MeleeAttack);
}

void MeleeWeapon::SetUp() {
  Archetype = WeaponArchetype::Melee;
  Weapon::SetUp();
  animationsLength.clear();
  for (const MeleeAnim& a : MeleeAnimations) animationsLength.push_back(a.AnimationLength);
  baseDelay = AttackDelay;
  for (MeleeAnim& a : MeleeAnimations)
    if (MeleeDamageTrigger* trigger = a.DamageTrigger.Get()) {
      trigger->Init(this);
      trigger->Damage = Damage;
      trigger->SetAttackStatus(false);
    }
  HitEntity* owner = WeaponOwner() ? WeaponOwner() : GetComponentInParent<HitEntity>();
  if (PlayerCharacter* hero = HeroOf(owner)) {
    const float speed = hero->Stats().GetPlayerStat(StatsList::MeleeWeaponAttackSpeed);
    // No upgrade table gives no speed; the swings then keep their own pace.
    if (speed > 0) {
      meleeWeaponPlayerAttackSpeed = speed;
      ApplyAttackSpeed(speed);
    }
  }
}

// Divides the stored base values, not the current ones, so speeds do not pile up. With a base
// delay of 1, speed 1.25 gives 0.8 and a later speed 2 gives 0.5; dividing the current delay would
// give 0.4.
void MeleeWeapon::ApplyAttackSpeed(float speed) {
  if (speed <= 0) return;
  AttackDelay = baseDelay / speed;
  for (size_t i = 0; i < MeleeAnimations.size() && i < animationsLength.size(); ++i)
    MeleeAnimations[i].AnimationLength = animationsLength[i] / speed;
}

void MeleeWeapon::UpdateStats(const StatsManager& stats) {
  // The base values come from SetUp, so it must have run before a speed is applied.
  EnsureSetUp();
  const float speed = stats.GetPlayerStat(StatsList::MeleeWeaponAttackSpeed);
  // The speed never drops back.
  if (speed <= meleeWeaponPlayerAttackSpeed) return;
  ApplyAttackSpeed(speed);
  meleeWeaponPlayerAttackSpeed = speed;
}

void MeleeWeapon::Init() {
  Weapon::Init();
  for (MeleeAnim& a : MeleeAnimations)
    if (MeleeDamageTrigger* trigger = a.DamageTrigger.Get()) {
      trigger->Init(this);
      // The window is shut before the object is switched on, so it does not come alive hurting.
      trigger->SetAttackStatus(false);
      trigger->gameObject()->SetActive(true);
      trigger->Damage = Damage;
    }
}

void MeleeWeapon::DeInit() {
  // Routines stop first; a waiting Window could otherwise open its trigger again after the loop
  // has shut it.
  engine::StopAllRoutines(this);
  for (MeleeAnim& a : MeleeAnimations)
    if (MeleeDamageTrigger* trigger = a.DamageTrigger.Get()) {
      trigger->SetAttackStatus(false);
      trigger->gameObject()->SetActive(false);
    }
}

// Cool-down is tested first, so a cooling weapon without animations answers Idle, not None.
int MeleeWeapon::GetMeleeAttackState() {
  if (IsOnCooldown()) return static_cast<int>(MeleeAttackState::Idle);
  if (MeleeAnimations.empty()) return static_cast<int>(MeleeAttackState::None);
  animationRandom = engine::Random::Global().Range(0, static_cast<int>(MeleeAnimations.size()));
  return static_cast<int>(MeleeAnimations[static_cast<size_t>(animationRandom)].AnimationState);
}

// A swing of 1.5 s opens its trigger at 0.3 s and shuts it at 1.5 s. The trigger may be destroyed
// during either wait, so it is held by reference and tested again after each.
engine::Routine MeleeWeapon::Window(MeleeDamageTrigger* trigger, float length) {
  engine::Ref<MeleeDamageTrigger> keep(trigger);
  co_await engine::WaitForSeconds(length * WindowOpensAt);
  if (MeleeDamageTrigger* t = keep.Get()) t->SetAttackStatus(true);
  co_await engine::WaitForSeconds(length - length * WindowOpensAt);
  if (MeleeDamageTrigger* t = keep.Get()) t->SetAttackStatus(false);
}

// Does not test the cool-down; GetMeleeAttackState does. Every animation with the given state is
// started. A state that matches none opens no window, yet a hero's call still raises the alarm.
void MeleeWeapon::MeleeAttack(int attackState) {
  if (!isActiveAndEnabled()) return;
  for (MeleeAnim& a : MeleeAnimations) {
    if (static_cast<int>(a.AnimationState) != attackState) continue;
    lastAttackTime = static_cast<float>(engine::Time::time());
    if (MeleeDamageTrigger* trigger = a.DamageTrigger.Get())
      engine::StartRoutine(this, Window(trigger, a.AnimationLength));
    if (PerformAttackEvent) PerformAttackEvent(this);
  }
  // Swinging at all is noisy, hit or miss.
  if (HitEntity* owner = WeaponOwner())
    if (HeroOf(owner))
      if (HitEntityRegistry* registry = HitEntityRegistry::Installed())
        registry->OverallAlarm(owner, nullptr, transform()->position(), AlarmRange);
}

void MeleeWeapon::SetDamage(float damage) {
  Damage = damage;
  for (MeleeAnim& a : MeleeAnimations)
    if (MeleeDamageTrigger* trigger = a.DamageTrigger.Get()) trigger->Damage = damage;
}
