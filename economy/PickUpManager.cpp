/*
 * Gives other code one place to ask which catalogue items are the health kit and the body armor.
 * Instance returns the object registered in Awake, or searches the world and remembers what it
 * finds.
 */
#include "economy/PickUpManager.h"

#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace {
engine::Ref<PickUpManager> registered;
}

ENGINE_REFLECT(PickUpManager, engine::Behaviour) {
  t.Field("HealthKitGameItem", &PickUpManager::HealthKitGameItem);
  t.Field("BodyArmorGameItem", &PickUpManager::BodyArmorGameItem);
}

PickUpManager* PickUpManager::Instance() {
  if (PickUpManager* p = registered.Get()) return p;
  if (!engine::World::Exists()) return nullptr;
  if (auto* found = engine::World::Get().FindObjectOfType<PickUpManager>()) registered.Reset(found);
  return registered.Get();
}

void PickUpManager::Awake() { registered.Reset(this); }

void PickUpManager::OnDestroy() {
  // Clears only its own registration, not that of a later manager.
  if (registered.Get() == this) registered.Reset();
}
