#include "player/PlayerInteractionsManager.h"

#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace {
engine::Ref<PlayerInteractionsManager> registered;
}

ENGINE_REFLECT(PlayerInteractionsManager, engine::Behaviour) {}

PlayerInteractionsManager* PlayerInteractionsManager::Instance() {
  if (PlayerInteractionsManager* m = registered.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  if (auto* found = engine::World::Get().FindObjectOfType<PlayerInteractionsManager>()) registered.Reset(found);
  return registered.Get();
}

PlayerCharacter* PlayerInteractionsManager::Player() {
  PlayerInteractionsManager* m = Instance();
  return m ? m->player_.Get() : nullptr;
}

void PlayerInteractionsManager::SetPlayer(PlayerCharacter* hero, const engine::Object* owner) {
  player_ = engine::InterfaceRef<PlayerCharacter>(hero, owner);
}

void PlayerInteractionsManager::Awake() {
  if (!registered) registered.Reset(this);
}

void PlayerInteractionsManager::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}
