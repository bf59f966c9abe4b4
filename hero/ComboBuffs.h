#pragma once
// The buffs that kill combos start on the hero and his special weapon. The
// ones that change a value take it at their activation, from the hero of that
// moment, and put it back at the stop only when they changed it.
#include "combat/Defence.h"
#include "engine/math/Types.h"
#include "hero/ComboManager.h"

class AnimationController;
class Player;
class Weapon;

// Faster running, air and climbing speed.
class SpeedBurstCombo : public ComboManager::BaseComboEffect {
 public:
  float SpeedPercentPerStack = 10;

  void AddStackEffect() override;
  void ClearStacksEffects() override;

 protected:
  void OnActivation() override;

 private:
  engine::Ref<AnimationController> animationController;
  engine::Vector2 originalSpeedMults{1, 1};
  float originalAirSpeed = 0;
  float originalClimbeSpeed = 0;
  bool saved = false;
};

// More damage of the special weapon.
class DamageBurstCombo : public ComboManager::BaseComboEffect {
 public:
  float DamagePercentPerStack = 10;

  void AddStackEffect() override;
  void ClearStacksEffects() override;

 protected:
  void OnActivation() override;

 private:
  void WriteDamage(float damage);
  engine::Ref<Weapon> linkedWeapon;
  float originalDamage = 0;
  bool saved = false;
};

// More defence of the hero.
class DefenceBurstCombo : public ComboManager::BaseComboEffect {
 public:
  Defence DefencePerStack;

  void AddStackEffect() override;
  void ClearStacksEffects() override;

 protected:
  void OnActivation() override;

 private:
  engine::Ref<::Player> player;
  Defence originalDefence;
  bool saved = false;
};

// A one-off share of the victim's experience per kill; never runs, stacks or times out.
class ExperienceBurstCombo : public ComboManager::BaseComboEffect {
 public:
  float PerKillExpMult = 0.05f;
  float MaxAdditionalExpMult = 1;

  using BaseComboEffect::StartEffect;
  using BaseComboEffect::StopEffect;
  void Start() override;
  void StartEffect(ComboManager::ComboInfo& info) override;
  void StopEffect(ComboManager::ComboInfo&) override {}
};

// A one-off share of the hero's health per kill, never above his maximum.
class HPRegenCombo : public ComboManager::BaseComboEffect {
 public:
  float PerKillHPRegen = 0.05f;
  float MaxAdditionalHPRegen = 0.5f;

  using BaseComboEffect::StartEffect;
  using BaseComboEffect::StopEffect;
  void StartEffect(ComboManager::ComboInfo& info) override;
  void StopEffect(ComboManager::ComboInfo&) override {}
};

// No knock-down by collisions and/or blasts while it runs.
class ImuneToFallCombo : public ComboManager::BaseComboEffect {
 public:
  bool CollisionInvul = false;
  bool ExplosionInvul = false;

  void AddStackEffect() override;
  void ClearStacksEffects() override;

 protected:
  void OnActivation() override;

 private:
  engine::Ref<::Player> player;
  // The flags are counted on the hero (flight raises them too): each run
  // raises each one once and lowers exactly what it raised.
  bool raisedCollision = false, raisedExplosion = false;
  bool originalCollisionInvul = false, originalExplosionInvul = false;
};

// Only the common buff behaviour and its visual effect.
class EnrageCombo : public ComboManager::BaseComboEffect {};
