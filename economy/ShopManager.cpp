#include "economy/ShopManager.h"

#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace {
engine::Ref<ShopManager> registered;
}

ENGINE_REFLECT(ShopManager, engine::Behaviour) {}

ShopManager* ShopManager::Instance() {
  if (ShopManager* s = registered.Get()) return s;
  if (!engine::World::Exists()) return nullptr;
  if (auto* found = engine::World::Get().FindObjectOfType<ShopManager>()) registered.Reset(found);
  return registered.Get();
}

void ShopManager::Awake() { registered.Reset(this); }

void ShopManager::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

bool ShopManager::BoughtAlredy(const GameItem& item) const {
  const auto& table = item.ShopVariables.gemPrice ? BoughtItemsGems : BoughtItemsCoins;
  return table.count(item.ID) > 0;
}

int ShopManager::GetBIValue(int ID, bool inGems) const {
  const auto& table = inGems ? BoughtItemsGems : BoughtItemsCoins;
  auto it = table.find(ID);
  return it == table.end() ? 0 : it->second;
}

void ShopManager::SetBIValue(int ID, int value, bool inGems) { (inGems ? BoughtItemsGems : BoughtItemsCoins)[ID] = value; }
