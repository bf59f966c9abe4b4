/*
 * Switches particles by watching the current hero's controller. Start handles a hero who is
 * already flying, then SetTriggerEvent subscribes to his enable and disable events; Update
 * compares the super-flying state with the last one seen and acts only on a change. The
 * subscription moves along when the current hero is another one.
 */
#include "hero/VFXTriggerableOnFly.h"

#include "engine/reflect/Registry.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"

ENGINE_REFLECT(VFXTriggerableOnFly, TriggerableVFX) {}

Player* VFXTriggerableOnFly::CurrentHero() { return dynamic_cast<Player*>(PlayerInteractionsManager::Player()); }

void VFXTriggerableOnFly::Start() {
  StopParticles();
  Player* hero = CurrentHero();
  if (hero && hero->IsFlying()) StartParticles();
  SetTriggerEvent();
}

void VFXTriggerableOnFly::SetTriggerEvent() {
  Player* hero = CurrentHero();
  // Subscribing again to the same hero would double the handlers, so that case returns early.
  if (!hero || hero_.Get() == hero) return;
  UnsetTriggerEvent();
  hero_.Reset(hero);
  // The handlers capture this, so the ids are kept for UnsetTriggerEvent to remove them.
  disableId_ = hero->PlayerDisableEvent.Add([this] { StopParticles(); });
  enableId_ = hero->PlayerEnableEvent.Add([this] { StopParticles(); });
  const AnimationController* controller = hero->AnimController();
  // Takes the present state as the baseline, so Update reacts only to later changes.
  wasSuperFlying_ = controller && controller->IsSuperFlying();
}

void VFXTriggerableOnFly::UnsetTriggerEvent() {
  if (Player* hero = hero_.Get()) {
    hero->PlayerDisableEvent.Remove(disableId_);
    hero->PlayerEnableEvent.Remove(enableId_);
  }
  hero_.Reset();
  disableId_ = enableId_ = 0;
}

void VFXTriggerableOnFly::Update() {
  // The hero may be handed to the facade after this effect started, or swapped.
  if (hero_.Get() != CurrentHero()) SetTriggerEvent();
  Player* hero = hero_.Get();
  const AnimationController* controller = hero ? hero->AnimController() : nullptr;
  if (!controller) return;
  // The super-flight's start and stop, taken as the controller's state turns.
  const bool superFlying = controller->IsSuperFlying();
  if (superFlying && !wasSuperFlying_) StartParticles();
  if (!superFlying && wasSuperFlying_) StopParticles();
  wasSuperFlying_ = superFlying;
}
