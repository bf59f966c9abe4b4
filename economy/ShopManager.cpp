/*
 * Counts bought items in two static maps, one for each price currency, and mirrors them to the
 * profile store as parallel arrays of IDs and counts. Lookups read the maps; a write changes one
 * map and then saves both tables whole. The maps are static while the started flag belongs to the
 * instance, so the next scene's shop reads the store again in its Init. LoadBI replaces both maps,
 * so changes made to them directly have to be saved before it runs.
 */
#include "economy/ShopManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/BaseProfile.h"
#include "economy/ItemsManager.h"
#include "economy/PlayerAbilityManager.h"
#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace {
engine::Ref<ShopManager> registered;
// Registered during static initialisation, so a new game can clear the owned items before a shop
// has existed.
[[maybe_unused]] const bool newGameStep = [] {
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::BoughtItems, [] { ShopManager::ClearBI(false); });
  return true;
}();
}  // namespace

void ShopManager::ClearBI(bool coinsOnly) {
  // Clearing the keys is enough: Load pairs by index, so counts without keys add no entries.
  BaseProfile::ClearArray(BIKeysArrayName);
  BoughtItemsCoins.clear();
  if (coinsOnly) return;
  BaseProfile::ClearArray(std::string(GemsPrefix) + BIKeysArrayName);
  BoughtItemsGems.clear();
}

ENGINE_REFLECT(ShopManager, engine::Behaviour) {}

ShopManager* ShopManager::Instance() {
  if (ShopManager* s = registered.Get()) return s;
  if (!engine::World::Exists()) return nullptr;
  if (auto* found = engine::World::Get().FindObjectOfType<ShopManager>()) registered.Reset(found);
  return registered.Get();
}

void ShopManager::Awake() {
  registered.Reset(this);
  Init();
}

void ShopManager::Init() {
  if (inited_) return;
  // The superpowers come back with the catalogue that names them; a scene
  // without one keeps the hero's template powers.
  if (ItemsManager* catalogue = ItemsManager::Instance()) {
    catalogue->Init();
    PlayerAbilityManager::LoadAbilities();
    PlayerAbilityManager::EnableEbilities();
  }
  LoadBI();
  inited_ = true;
}

void ShopManager::OnDestroy() {
  // A shop destroyed after another one registered itself must leave that registration alone.
  if (registered.Get() == this) registered.Reset();
}

bool ShopManager::BoughtAlredy(const GameItem& item) const {
  const auto& table = item.ShopVariables.gemPrice ? BoughtItemsGems : BoughtItemsCoins;
  return table.count(item.ID) > 0;
}

int ShopManager::GetBIValue(int ID, bool inGems) {
  // This doesn't mark the shop as started, so Init still runs in full later.
  if (!inited_) LoadBI();
  const auto& table = inGems ? BoughtItemsGems : BoughtItemsCoins;
  auto it = table.find(ID);
  return it == table.end() ? 0 : it->second;
}

// The value replaces the count and isn't added to it; to add a unit, a caller passes GetBIValue's
// result plus one.
void ShopManager::SetBIValue(int ID, int value, bool inGems) {
  (inGems ? BoughtItemsGems : BoughtItemsCoins)[ID] = value;
  SaveBI();
}

namespace {
void Store(BaseProfile::Batch& batch, const std::map<int, int>& table, const std::string& prefix) {
  std::vector<int> keys, values;
  for (auto& [id, count] : table) {
    keys.push_back(id);
    values.push_back(count);
  }
  batch.Array(keys, prefix + ShopManager::BIKeysArrayName);
  batch.Array(values, prefix + ShopManager::BIValuesArrayName);
}

std::map<int, int> Load(const std::string& prefix) {
  const std::string keysName = prefix + ShopManager::BIKeysArrayName;
  const auto keys = BaseProfile::ResolveArray<int>(keysName);
  const auto values = BaseProfile::ResolveArray<int>(prefix + ShopManager::BIValuesArrayName);
  std::map<int, int> table;
  if (!keys) return table;
  const size_t n = values ? values->size() : 0;
  // The arrays are written together; a damaged pair keeps what it can.
  if (n != keys->size())
    engine::log::Warning("ShopManager: {} holds {} items but {} counts; items without a count are left out", keysName,
                         keys->size(), n);
  // With 3 keys and 2 counts, the first two pairs are loaded and the third key is dropped.
  for (size_t i = 0; i < std::min(n, keys->size()); ++i) table[(*keys)[i]] = (*values)[i];
  return table;
}
}  // namespace

void ShopManager::SaveBI() {
  // Keys and counts of both tables in one save: a kill on the way never pairs
  // new keys with old counts.
  BaseProfile::Batch batch;
  Store(batch, BoughtItemsCoins, "");
  Store(batch, BoughtItemsGems, GemsPrefix);
  batch.Commit();
}

void ShopManager::LoadBI() {
  BoughtItemsCoins = Load("");
  BoughtItemsGems = Load(GemsPrefix);
}
