// The hero's superpower switches, as the ability items turn them: most are
// flags of the locomotion controller, the kick is a component of its own.
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/SuperKick.h"

namespace {
SuperKick* KickOf(const Player& hero) { return hero.GetComponentInChildren<SuperKick>(true); }
}  // namespace

// The kick and the landing blast are settled before the controller is looked up, so they can be
// switched on a hero without one. The other powers are silently dropped when the controller is
// missing, as is the kick when he has no SuperKick.
void Player::SetPower(HeroPower power, bool on) {
  if (power == HeroPower::SuperKick) {
    if (SuperKick* kick = KickOf(*this)) {
      // A kick switched off mid-way must not leave vehicle entry refused.
      if (!on) kick->Reset();
      kick->SetEnabled(on);
    }
    return;
  }
  if (power == HeroPower::SuperLandingExplosion) {
    // LandingExplosion reads this flag at each landing, so the change counts from the next one. It
    // shows only while the superhero landing handler is installed, since that is what calls
    // LandingExplosion.
    UseSuperLandingExplosion = on;
    return;
  }
  AnimationController* controller = GetComponent<AnimationController>();
  if (!controller) return;
  switch (power) {
    case HeroPower::SuperFly:
      controller->SetUseSuperFly(on);
      break;
    case HeroPower::FlyExplosionInvul:
      controller->rdExpInvulOnFly = on;
      break;
    case HeroPower::FlyCollisionInvul:
      controller->rdCollInvulOnFly = on;
      break;
    case HeroPower::Rope:
      controller->SetUseRope(on);
      break;
    case HeroPower::RopeInFly:
      controller->SetUseRopeWhileFlying(on);
      break;
    case HeroPower::SuperheroLandings:
      controller->useSuperheroLandings = on;
      // The landing handler follows the switch, not only the set-up.
      UpdateOnFallImpact();
      break;
    case HeroPower::ClimbWalls:
      controller->SetEnableClimbWalls(on);
      break;
    // Both have returned above; they are named here only to complete the switch.
    case HeroPower::SuperKick:
    case HeroPower::SuperLandingExplosion:
      break;
  }
}

// Reads each power from the place SetPower writes it, so a new power needs a case in both. A
// missing component reads as the power being off, even just after SetPower turned it on.
bool Player::HasPower(HeroPower power) const {
  if (power == HeroPower::SuperKick) {
    const SuperKick* kick = KickOf(*this);
    return kick && kick->enabled();
  }
  if (power == HeroPower::SuperLandingExplosion) return UseSuperLandingExplosion;
  const AnimationController* controller = GetComponent<AnimationController>();
  if (!controller) return false;
  switch (power) {
    case HeroPower::SuperFly:
      return controller->UseSuperFly();
    case HeroPower::FlyExplosionInvul:
      return controller->rdExpInvulOnFly;
    case HeroPower::FlyCollisionInvul:
      return controller->rdCollInvulOnFly;
    case HeroPower::Rope:
      return controller->UseRope();
    case HeroPower::RopeInFly:
      return controller->useRopeWhileFlying;
    case HeroPower::SuperheroLandings:
      return controller->useSuperheroLandings;
    case HeroPower::ClimbWalls:
      return controller->EnableClimbWalls();
    case HeroPower::SuperKick:
    case HeroPower::SuperLandingExplosion:
      break;
  }
  return false;
}

// The controller is always reset if present; the hero's own move state is cleared only on request,
// with or without a controller.
void Player::ResetLocomotion(bool moveState) {
  if (AnimationController* controller = GetComponent<AnimationController>()) controller->Reset();
  if (moveState) ResetMoveState();
}
