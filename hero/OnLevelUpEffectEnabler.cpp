/*
 * Keeps the effect hidden until the level manager's level-up action calls Activate. Joining is
 * tried in Awake and again in Start, and OnDestroy leaves the same manager, since the callback
 * captures this object.
 */
#include "hero/OnLevelUpEffectEnabler.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "player/LevelManager.h"
#include "player/PlayerInteractionsManager.h"

namespace Game::Character {

void OnLevelUpEffectEnabler::Awake() {
  if (engine::SceneObject* effect = Effect.Get()) effect->SetActive(false);
  Subscribe();
}

void OnLevelUpEffectEnabler::Start() {
  // Only when Awake found no manager; joining twice would run Activate twice per level-up.
  if (!levels) Subscribe();
}

void OnLevelUpEffectEnabler::Subscribe() {
  LevelManager* manager = LevelManager::Instance();
  if (!manager) return;
  levels = manager;
  subscription = manager->OnLevelUpAction.Add([this] { Activate(); });
}

void OnLevelUpEffectEnabler::OnDestroy() {
  if (LevelManager* manager = levels.Get()) manager->OnLevelUpAction.Remove(subscription);
  levels.Reset();
}

void OnLevelUpEffectEnabler::Activate() {
  PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance();
  // Skipped, not postponed: a level gained while seated shows no effect later.
  if (facade && facade->sitInVehicle) return;
  if (engine::SceneObject* effect = Effect.Get()) effect->SetActive(true);
}

}  // namespace Game::Character

using Game::Character::OnLevelUpEffectEnabler;
ENGINE_REFLECT(OnLevelUpEffectEnabler, engine::Behaviour) {
  t.Field("Effect", &OnLevelUpEffectEnabler::Effect);
  t.Method("Activate", &OnLevelUpEffectEnabler::Activate);
}
