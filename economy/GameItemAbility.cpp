/*
 * Turns superpower items into switches on the controlled hero. Each Enable fetches the hero, sets
 * the power that the item stands for and, for some kinds, shows a button; Disable undoes the same
 * steps. The items keep no record of being on, so Disable works out the power again from the
 * item's flags. With no hero both return without effect, and Enable has to be called again later.
 */
#include "economy/GameItemAbility.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInteractionsManager.h"

ENGINE_REFLECT(GameItemAbility, GameItem) {
  t.Field("RelatedSkins", &GameItemAbility::RelatedSkins);
  t.Field("IsActive", &GameItemAbility::IsActive);
  t.Method("Enable", &GameItemAbility::Enable);
  t.Method("Disable", &GameItemAbility::Disable);
}
ENGINE_REFLECT(GameItemFly, GameItemAbility) {
  t.Field("FlyButton", &GameItemFly::FlyButton);
  t.Field("ExplosionInvulnerInFly", &GameItemFly::ExplosionInvulnerInFly);
  t.Field("CollisionInvulnerInFly", &GameItemFly::CollisionInvulnerInFly);
}
ENGINE_REFLECT(GameItemRope, GameItemAbility) {
  t.Field("ShotRopeButton", &GameItemRope::ShotRopeButton);
  t.Field("UseInFly", &GameItemRope::UseInFly);
}
ENGINE_REFLECT(GameItemSuperKick, GameItemAbility) { t.Field("KickButton", &GameItemSuperKick::KickButton); }
ENGINE_REFLECT(GameItemSuperLanding, GameItemAbility) {
  t.Field("SuperLandingExplosion", &GameItemSuperLanding::SuperLandingExplosion);
}
ENGINE_REFLECT(GameItemWallClimb, GameItemAbility) {}

// Callers must test the result for null before they touch the power or the button. The text only
// names the item kind in the log.
PlayerCharacter* GameItemAbility::Hero(const char* what) {
  PlayerCharacter* hero = PlayerInteractionsManager::Player();
  // The loadout may be restored before a hero is handed to the facade; the
  // power then comes with the next restore.
  if (!hero) engine::log::Warning("{}: no controlled hero to switch the power on", what);
  return hero;
}

// A button that is not set or no longer exists is skipped, so the power still switches without
// one.
void GameItemAbility::ShowButton(const engine::Ref<engine::SceneObject>& button, bool on) {
  if (engine::SceneObject* b = button.Get()) b->SetActive(on);
}

namespace {
// Which single power a fly item stands for: its flags pick an invulnerability
// instead of flight itself.
HeroPower FlyPower(bool explosion, bool collision) {
  // Explosion is tested first: an item with both flags set gives FlyExplosionInvul alone, and its
  // collision flag has no effect.
  if (explosion) return HeroPower::FlyExplosionInvul;
  if (collision) return HeroPower::FlyCollisionInvul;
  return HeroPower::SuperFly;
}
}  // namespace

void GameItemFly::Enable() {
  PlayerCharacter* hero = Hero("GameItemFly");
  if (!hero) return;
  // Disable repeats this choice, so the flags must not change while the item is on, or another
  // power would be switched off.
  const HeroPower power = FlyPower(ExplosionInvulnerInFly, CollisionInvulnerInFly);
  hero->SetPower(power, true);
  // Only flight itself has a button; an invulnerability item must not show it, as the hero may be
  // unable to fly.
  if (power == HeroPower::SuperFly) ShowButton(FlyButton, true);
}

void GameItemFly::Disable() {
  PlayerCharacter* hero = Hero("GameItemFly");
  if (!hero) return;
  const HeroPower power = FlyPower(ExplosionInvulnerInFly, CollisionInvulnerInFly);
  hero->SetPower(power, false);
  // Likewise, taking off an invulnerability item leaves the button of a flight item alone.
  if (power == HeroPower::SuperFly) ShowButton(FlyButton, false);
  // A hero in the air when flight goes would otherwise stay in the fly state.
  hero->ResetLocomotion(true);
}

void GameItemRope::Enable() {
  PlayerCharacter* hero = Hero("GameItemRope");
  if (!hero) return;
  // With UseInFly the item stands for RopeInFly only; it neither grants Rope nor touches the shot
  // button.
  if (UseInFly) {
    hero->SetPower(HeroPower::RopeInFly, true);
    return;
  }
  hero->SetPower(HeroPower::Rope, true);
  ShowButton(ShotRopeButton, true);
}

void GameItemRope::Disable() {
  PlayerCharacter* hero = Hero("GameItemRope");
  if (!hero) return;
  // Same branch as in Enable, so removing the in-fly item does not hide the button of a plain rope
  // item that is still equipped.
  if (UseInFly) {
    hero->SetPower(HeroPower::RopeInFly, false);
    return;
  }
  hero->SetPower(HeroPower::Rope, false);
  ShowButton(ShotRopeButton, false);
}

void GameItemSuperKick::Enable() {
  PlayerCharacter* hero = Hero("GameItemSuperKick");
  if (!hero) return;
  hero->SetPower(HeroPower::SuperKick, true);
  // Reached only with a hero, so the button does not appear for a power that was not granted.
  ShowButton(KickButton, true);
}

void GameItemSuperKick::Disable() {
  PlayerCharacter* hero = Hero("GameItemSuperKick");
  if (!hero) return;
  hero->SetPower(HeroPower::SuperKick, false);
  ShowButton(KickButton, false);
}

// The flag picks one of two powers, not both: when set, SuperheroLandings is left as it was.
void GameItemSuperLanding::Enable() {
  if (PlayerCharacter* hero = Hero("GameItemSuperLanding"))
    hero->SetPower(SuperLandingExplosion ? HeroPower::SuperLandingExplosion : HeroPower::SuperheroLandings, true);
}

// Must choose by the same flag as Enable, or the power switched on there would stay on.
void GameItemSuperLanding::Disable() {
  if (PlayerCharacter* hero = Hero("GameItemSuperLanding"))
    hero->SetPower(SuperLandingExplosion ? HeroPower::SuperLandingExplosion : HeroPower::SuperheroLandings, false);
}

void GameItemWallClimb::Enable() {
  if (PlayerCharacter* hero = Hero("GameItemWallClimb")) hero->SetPower(HeroPower::ClimbWalls, true);
}

void GameItemWallClimb::Disable() {
  PlayerCharacter* hero = Hero("GameItemWallClimb");
  if (!hero) return;
  // The power goes off before the reset, so the hero is not reset while still allowed to climb.
  hero->SetPower(HeroPower::ClimbWalls, false);
  // Off the wall at once, not at the end of the climb.
  hero->ResetLocomotion(false);
}
