/*
 * Applies the rewards of a kill combo to the hero and his special weapon. The speed, damage and
 * defence effects copy the current values in OnActivation, write new ones in AddStackEffect from
 * those copies and currStacks, and put the copies back in ClearStacksEffects; the saved flag ties
 * the three steps together. The fall immunity raises flags on the hero instead and remembers which
 * ones it raised. The experience and health rewards skip that cycle and pay out directly in
 * StartEffect.
 */
#include "hero/ComboBuffs.h"

#include <algorithm>

#include "combat/MeleeWeapon.h"
#include "combat/Weapon.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/SpecialWeaponComboController.h"
#include "player/LevelManager.h"
#include "player/PlayerInteractionsManager.h"

ENGINE_REFLECT(SpeedBurstCombo, ComboManager::BaseComboEffect) {
  t.Field("SpeedPercentPerStack", &SpeedBurstCombo::SpeedPercentPerStack);
}
ENGINE_REFLECT(DamageBurstCombo, ComboManager::BaseComboEffect) {
  t.Field("DamagePercentPerStack", &DamageBurstCombo::DamagePercentPerStack);
}
ENGINE_REFLECT(DefenceBurstCombo, ComboManager::BaseComboEffect) {
  t.Field("DefencePerStack", &DefenceBurstCombo::DefencePerStack);
}
ENGINE_REFLECT(ExperienceBurstCombo, ComboManager::BaseComboEffect) {
  t.Field("PerKillExpMult", &ExperienceBurstCombo::PerKillExpMult);
  t.Field("MaxAdditionalExpMult", &ExperienceBurstCombo::MaxAdditionalExpMult);
}
ENGINE_REFLECT(HPRegenCombo, ComboManager::BaseComboEffect) {
  t.Field("PerKillHPRegen", &HPRegenCombo::PerKillHPRegen);
  t.Field("MaxAdditionalHPRegen", &HPRegenCombo::MaxAdditionalHPRegen);
}
ENGINE_REFLECT(ImuneToFallCombo, ComboManager::BaseComboEffect) {
  t.Field("CollisionInvul", &ImuneToFallCombo::CollisionInvul);
  t.Field("ExplosionInvul", &ImuneToFallCombo::ExplosionInvul);
}
ENGINE_REFLECT(EnrageCombo, ComboManager::BaseComboEffect) {}

namespace {
::Player* CurrentHero() { return dynamic_cast<::Player*>(PlayerInteractionsManager::Player()); }
// Grows linearly from the original, so stacks add up rather than compound: 6 at 10 percent and 3
// stacks gives 6 + 6 * 10 * 3 / 100 = 7.8, and 0 stacks gives the original back.
float Stacked(float original, float percent, int stacks) {
  return original + original * percent * static_cast<float>(stacks) / 100.0f;
}
}  // namespace

// ---------------------------------------------------------------- speed

void SpeedBurstCombo::OnActivation() {
  ::Player* hero = CurrentHero();
  animationController = hero ? hero->AnimController() : nullptr;
  AnimationController* c = animationController.Get();
  // Stays false without a hero or a controller; the other two methods then write nothing, so the
  // initial speeds of 0 do not reach a controller.
  saved = c != nullptr;
  if (!c) return;
  originalSpeedMults = c->SpeedMults();
  originalAirSpeed = c->AirSpeed();
  originalClimbeSpeed = c->ClimbingSpeed();
}

// Sets absolute values from the captured speeds, so calling it again with the same currStacks
// changes nothing further. Starting from the controller's present speeds would compound the bonus.
void SpeedBurstCombo::AddStackEffect() {
  AnimationController* c = animationController.Get();
  if (!saved || !c) return;
  c->SetSpeedMults(engine::Vector2(Stacked(originalSpeedMults.x, SpeedPercentPerStack, currStacks),
                                   Stacked(originalSpeedMults.y, SpeedPercentPerStack, currStacks)));
  c->SetAirSpeed(Stacked(originalAirSpeed, SpeedPercentPerStack, currStacks));
  c->SetClimbingSpeed(Stacked(originalClimbeSpeed, SpeedPercentPerStack, currStacks));
}

void SpeedBurstCombo::ClearStacksEffects() {
  AnimationController* c = animationController.Get();
  if (saved && c) {
    c->SetSpeedMults(originalSpeedMults);
    c->SetAirSpeed(originalAirSpeed);
    c->SetClimbingSpeed(originalClimbeSpeed);
  }
  saved = false;
}

// ---------------------------------------------------------------- damage

void DamageBurstCombo::OnActivation() {
  // The weapon comes from the controller found up the hierarchy from this effect, not from what
  // the hero holds; without that controller the effect does nothing.
  auto* controller = GetComponentInParent<SpecialWeaponComboController>();
  linkedWeapon = controller ? controller->LinkedWeapon.Get() : nullptr;
  saved = linkedWeapon.Get() != nullptr;
  if (saved) originalDamage = linkedWeapon->Damage;
}

void DamageBurstCombo::WriteDamage(float damage) {
  Weapon* weapon = linkedWeapon.Get();
  if (!weapon) return;
  if (auto* melee = dynamic_cast<MeleeWeapon*>(weapon))
    melee->SetDamage(damage);  // its swings' damage triggers too
  else
    weapon->Damage = damage;
}

void DamageBurstCombo::AddStackEffect() {
  if (saved) WriteDamage(Stacked(originalDamage, DamagePercentPerStack, currStacks));
}

void DamageBurstCombo::ClearStacksEffects() {
  if (saved) WriteDamage(originalDamage);
  // A second clear without a new activation writes nothing, so it cannot overwrite damage set
  // since.
  saved = false;
}

// ---------------------------------------------------------------- defence

void DefenceBurstCombo::OnActivation() {
  player = CurrentHero();
  saved = player.Get() != nullptr;
  if (saved) originalDefence = player->Defence;
}

void DefenceBurstCombo::AddStackEffect() {
  // Defence gains a flat amount per stack, not a percentage: 2 stacks give the captured defence
  // plus twice DefencePerStack.
  if (::Player* hero = player.Get(); saved && hero)
    hero->Defence = originalDefence + DefencePerStack * static_cast<float>(currStacks);
}

void DefenceBurstCombo::ClearStacksEffects() {
  if (::Player* hero = player.Get(); saved && hero) hero->Defence = originalDefence;
  saved = false;
}

// ---------------------------------------------------------------- one-off rewards

void ExperienceBurstCombo::Start() {}

void ExperienceBurstCombo::StartEffect(ComboManager::ComboInfo& info) {
  const HitEntity* victim = info.LastVictim.Get();
  LevelManager* levels = LevelManager::Instance();
  if (!victim || !levels) return;
  // The share grows with the multiplier up to the cap: with 0.05 per kill and a cap of 1, an X4
  // combo gives 0.2, and X20 or more gives 1.
  const float share = std::min(PerKillExpMult * static_cast<float>(info.ComboMultiplier), MaxAdditionalExpMult);
  // The cast drops the fraction: a share of 0.15 of 30 is 4.5 and pays 4, and a result below 1
  // pays 0.
  const int amount = static_cast<int>(share * victim->ExperienceForAKill);
  levels->AddExperience(amount, false);
  if (DebugLog) engine::log::Info("Combo experience: {}", amount);
}

void HPRegenCombo::StartEffect(ComboManager::ComboInfo& info) {
  ::Player* hero = CurrentHero();
  if (!hero) return;
  // At the defaults an X4 combo asks for 0.2 of the maximum, so 20 of 100, and the cap of 0.5 is
  // reached at X10.
  const float share = std::min(PerKillHPRegen * static_cast<float>(info.ComboMultiplier), MaxAdditionalHPRegen);
  const float amount = share * hero->Health.Max;
  // Through the hero's own healing: never past the maximum, and his ragdoll's
  // and seat's health follow.
  hero->AddHealth(amount);
  if (DebugLog) engine::log::Info("Combo health: {}", amount);
}

// ---------------------------------------------------------------- knock-down

void ImuneToFallCombo::OnActivation() {
  player = CurrentHero();
  if (::Player* hero = player.Get()) {
    originalCollisionInvul = hero->RDCollInvul();
    originalExplosionInvul = hero->RDExpInvul();
  }
}

void ImuneToFallCombo::AddStackEffect() {
  ::Player* hero = player.Get();
  if (!hero) return;
  // The hero's flag is a count, so the raised mark keeps later stacks of the same run from raising
  // it again, which the single lowering at the end could not undo.
  if (CollisionInvul && !raisedCollision) {
    hero->SetRDCollInvul(true);
    raisedCollision = true;
  }
  if (ExplosionInvul && !raisedExplosion) {
    hero->SetRDExpInvul(true);
    raisedExplosion = true;
  }
}

void ImuneToFallCombo::ClearStacksEffects() {
  if (::Player* hero = player.Get()) {
    // The raised marks decide here, not the settings, so a switch changed during the run still
    // leaves the count balanced.
    if (raisedCollision) hero->SetRDCollInvul(false);
    if (raisedExplosion) hero->SetRDExpInvul(false);
  }
  raisedCollision = raisedExplosion = false;
}
