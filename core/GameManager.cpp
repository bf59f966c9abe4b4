/*
 * Keeps one registered GameManager for callers to find, and forwards the debug switch to the
 * engine's log. Awake registers, OnDestroy unregisters, and Instance searches the scene while
 * nothing is registered.
 */
#include "core/GameManager.h"

#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace Game::Managers {

namespace {
engine::Ref<GameManager> instance;
}

ENGINE_REFLECT(GameManager, engine::Behaviour) {
  t.Property<bool>(
      "ShowDebugs", [](const GameManager&) { return GameManager::ShowDebugs(); },
      [](GameManager&, bool on) { GameManager::SetShowDebugs(on); });
  t.Field("IsTransformersGame", &GameManager::IsTransformersGame);
  t.Field("TransformationTypes", &GameManager::TransformationTypes);
}

GameManager* GameManager::Instance() {
  if (GameManager* m = instance.Get()) return m;
  // The result is not stored, so each call searches again until an Awake registers a manager.
  return engine::World::Exists() ? engine::World::Get().FindObjectOfType<GameManager>() : nullptr;
}

bool GameManager::ShowDebugs() { return engine::log::IsDebug(DebugChannel); }

void GameManager::SetShowDebugs(bool on) { engine::log::SetDebug(DebugChannel, on); }

void GameManager::Awake() {
  if (!instance) instance.Reset(this);
}

void GameManager::OnDestroy() {
  // A surplus manager being destroyed must not clear the registration of another.
  if (instance.Get() == this) instance.Reset();
}

}  // namespace Game::Managers
