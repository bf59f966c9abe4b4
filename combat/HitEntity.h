#pragma once
// The base of everything that can be damaged and killed. All damage enters
// through OnHit, which applies the defence for the damage type, the hero's
// body armor and health kits, changes Health, raises the damage events and
// kills the entity when its health is gone.
#include "combat/DamageType.h"
#include "combat/Defence.h"
#include "core/Multicast.h"
#include "economy/GameItem.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/physics/Collider.h"
#include "player/CharacterStat.h"
#include "player/Faction.h"

class HitEntity : public engine::Behaviour {
 public:
  using HealthChagedEvent = Multicast<HitEntity*>;
  using ApplyDamage = Multicast<float, HitEntity*>;
  using AliveStateChagedEvent = Multicast<>;

  ::Faction Faction = ::Faction::NoneFaction;
  engine::Ref<engine::Collider> MainCollider;
  HitEffectType HitEffect = HitEffectType::Blood;
  bool Immortal = false;
  engine::Vector3 LastHitVector{0, 0, 0};
  float LastDamage = 0;
  engine::Ref<HitEntity> LastHitOwner;
  DamageType LastDamageType = DamageType::Instant;
  bool IsInWater = false;
  CharacterStat Health{"Health", 100, 0};
  bool Dead = false;
  WeaponNameList KilledByAbillity = WeaponNameList::None;
  ::Defence Defence;
  float ExperienceForAKill = 100;
  engine::Vector3 NpcShootVectorOffset{0, 0, 0};
  HealthChagedEvent OnHitEvent;
  bool IsDebug = false;
  ApplyDamage DamageEvent;
  AliveStateChagedEvent DiedEvent;
  AliveStateChagedEvent ResurrectedEvent;

  void Awake() override;

  virtual void Initialization(bool setUpHealth);
  virtual void Drowning(float waterHeight, float drowningDamageCounter);
  virtual void Resurrect();
  // Kill through the damage path: twice the current health as Instant damage.
  virtual void Die();
  virtual void Die(HitEntity* lastHitOwner);
  // The only way damage is dealt. owner may be null; defenceReduction is the
  // attacker's armour piercing, taken off the defence value.
  virtual void OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
                     const engine::Vector3& hitVector, float defenceReduction);
  virtual void SpecifficEffect(const engine::Vector3& hitPos);
  // Heals an alive entity below its maximum; answers false in every case.
  virtual bool OnHealthPickUp(float hp);
  virtual void OnDieEventCaller();
  // The death step; it happens once.
  virtual void OnDie();
  // Who a hit on this entity counts against: the entity itself, or, for a share
  // of a bigger body (a body part, a lying ragdoll's bone), the body's own
  // entity; null when that body is gone. A swing hurts each owner once however
  // many of its parts it touches, and judges friend or foe by the owner.
  virtual HitEntity* BodyOwner() { return this; }

  // Raw damage against current health, no defence: the super kick predicts kills with it.
  bool DeadByDamage(float damage) const { return damage >= Health.Current; }
  bool IsDead() const { return Dead; }
  // The aim offset in world axes.
  engine::Vector3 NPCShootVectorOffset() const;
  void SetNPCShootVectorOffset(const engine::Vector3& local) { NpcShootVectorOffset = local; }
  void DiedEventClear() { DiedEvent.Clear(); }

  // The share of damage that the defence removes from a hit: the table's value
  // less the attacker's piercing, kept within 0..1 however tables were combined.
  static float EffectiveDefence(float defenceValue, float defenceReduction);

 protected:
  bool IsCurrentHero() const;
  bool UsedBodyArmor(DamageType damageType, float amount);
  bool UsedHealthKit(DamageType damageType);
};
