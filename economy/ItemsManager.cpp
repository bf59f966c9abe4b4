/*
 * Builds a lookup from ID to item out of the GameItem components under this object. Awake only
 * registers the instance; the map stays empty until Init or AssembleGameitems runs. Clashing IDs
 * are resolved while items are added, so the order in which they are found decides which one keeps
 * its ID.
 */
#include "economy/ItemsManager.h"

#include <vector>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(ItemsManager, engine::Behaviour) {
  t.Field("ShowDebug", &ItemsManager::ShowDebug);
  t.Method("Init", &ItemsManager::Init);
}

namespace {
engine::Ref<ItemsManager> registered;
}

ItemsManager* ItemsManager::Instance() {
  if (ItemsManager* m = registered.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  if (auto* found = engine::World::Get().FindObjectOfType<ItemsManager>()) registered.Reset(found);
  return registered.Get();
}

bool ItemsManager::HasInstance() { return registered.Get() != nullptr; }

void ItemsManager::Awake() { registered.Reset(this); }

void ItemsManager::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

void ItemsManager::Init() {
  if (inited_) return;
  AssembleGameitems();
  inited_ = true;
}

void ItemsManager::AssembleGameitems() {
  // Starting empty lets a direct call rebuild the catalogue without every item clashing with its
  // own earlier entry.
  Items.clear();
  std::vector<GameItem*> found;
  gameObject()->GetComponentsInChildren<GameItem>(found);
  for (GameItem* item : found) AddItem(item);
}

bool ItemsManager::AddItem(GameItem* item) {
  if (!item) return false;
  if (Items.count(item->ID)) {
    if (ShowDebug)
      engine::log::Warning("{} - an item with this ID already exists. I'm trying to get an ID.",
                           item->gameObject()->name);
    // The new ID is written into the item. If two items carry 7, the first found keeps 7 and the
    // second is reachable only by its instance ID.
    item->ID = GenerateID(item);
  }
  // Checked again because the generated ID may be taken too; the item is then left out.
  if (!Items.count(item->ID)) {
    Items[item->ID] = item;
    if (ShowDebug) engine::log::Info("{} Added item name : {}", item->ID, item->gameObject()->name);
    return true;
  }
  if (ShowDebug) engine::log::Error("{} не добавлен. Предмет с таким ID уже сеществует.", item->gameObject()->name);
  return false;
}

GameItem* ItemsManager::GetItem(int id) const {
  // Uses find, since operator[] would insert an empty entry for an unknown ID.
  auto it = Items.find(id);
  return it == Items.end() ? nullptr : it->second.Get();
}

int ItemsManager::GenerateID(GameItem* item) { return item->gameObject()->GetInstanceID(); }
