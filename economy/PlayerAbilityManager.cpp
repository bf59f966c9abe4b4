/*
 * Keeps the equipped abilities in two static slot lists and copies them to and from the ids in
 * PlayerStoreProfile's current loadout. LoadAbilities only fills the slots; EnableEbilities must
 * follow to switch the powers on. Adding or removing an ability switches its power and saves at
 * once. The catalogue has to be assembled before loading, or the ids find no items.
 */
#include "economy/PlayerAbilityManager.h"

#include <span>

#include "economy/ItemsManager.h"
#include "economy/PlayerStoreProfile.h"
#include "engine/log/Log.h"

namespace {
using Slots = std::span<engine::Ref<GameItemAbility>>;

// Returns a view, so writing through it changes the static slots themselves.
Slots ListOf(bool active) {
  if (active) return PlayerAbilityManager::ActiveAbilities;
  return PlayerAbilityManager::PasiveAbilities;
}

void Fill(Slots slots, const std::vector<int>& ids, ItemsManager* catalogue) {
  for (size_t i = 0; i < slots.size(); ++i) {
    // Id 0 means an empty slot. Ids {12, 0} for three slots look up 12 and leave the other two
    // empty; ids beyond the last slot are ignored.
    const int id = i < ids.size() ? ids[i] : 0;
    GameItem* item = (id != 0 && catalogue) ? catalogue->GetItem(id) : nullptr;
    // The cast gives null for a missing item or one that is no ability, which also clears what the
    // slot held before.
    slots[i] = dynamic_cast<GameItemAbility*>(item);
  }
}

void Store(Slots slots, std::vector<int>& ids) {
  // Writes one id per slot so that positions survive: 12, empty, 40 becomes {12, 0, 40}.
  ids.assign(slots.size(), 0);
  for (size_t i = 0; i < slots.size(); ++i)
    if (GameItemAbility* a = slots[i].Get()) ids[i] = a->ID;
}
}  // namespace

void PlayerAbilityManager::LoadAbilities() {
  ItemsManager* catalogue = ItemsManager::Instance();
  const Loadout& loadout = PlayerStoreProfile::CurrentLoadout;
  Fill(ActiveAbilities, loadout.ActiveSuperpowers, catalogue);
  Fill(PasiveAbilities, loadout.PasiveSuperpowers, catalogue);
}

void PlayerAbilityManager::EnableEbilities() {
  for (auto& slot : ActiveAbilities)
    if (GameItemAbility* a = slot.Get()) a->Enable();
  for (auto& slot : PasiveAbilities)
    if (GameItemAbility* a = slot.Get()) a->Enable();
}

bool PlayerAbilityManager::AddAbility(GameItemAbility* ability, int slotNumber) {
  if (!ability) return false;
  // The ability's own IsActive flag picks the list, so slotNumber counts within that list.
  Slots slots = ListOf(ability->IsActive);
  if (slotNumber < 0 || slotNumber >= static_cast<int>(slots.size())) {
    engine::log::Error("PlayerAbilityManager: slot {} is outside the {} {} slots; {} is not equipped", slotNumber,
                       slots.size(), ability->IsActive ? "active" : "passive", ability->ID);
    return false;
  }
  auto& slot = slots[static_cast<size_t>(slotNumber)];
  // The old power goes first: two items may switch the same power.
  if (GameItemAbility* previous = slot.Get()) previous->Disable();
  slot = ability;
  ability->Enable();
  SaveAbilities();
  return true;
}

void PlayerAbilityManager::RemoveAbility(GameItemAbility* ability) {
  if (ability) {
    const int index = GetSlotIndex(ability);
    if (index >= 0) {
      ListOf(ability->IsActive)[static_cast<size_t>(index)].Reset();
      ability->Disable();
    }
  }
  SaveAbilities();
}

bool PlayerAbilityManager::IsAbilityAdded(const GameItemAbility* ability) { return GetSlotIndex(ability) >= 0; }

// Compares IDs, not pointers, so another instance of the same item counts as equipped. The lowest
// matching slot wins.
int PlayerAbilityManager::GetSlotIndex(const GameItemAbility* ability) {
  if (!ability) return -1;
  Slots slots = ListOf(ability->IsActive);
  for (size_t i = 0; i < slots.size(); ++i)
    if (const GameItemAbility* a = slots[i].Get(); a && a->ID == ability->ID) return static_cast<int>(i);
  return -1;
}

// Overwrites both id lists from the slots, so LoadAbilities must come first; saving with unfilled
// slots would replace the stored ids with zeros.
void PlayerAbilityManager::SaveAbilities() {
  Loadout& loadout = PlayerStoreProfile::CurrentLoadout;
  Store(ActiveAbilities, loadout.ActiveSuperpowers);
  Store(PasiveAbilities, loadout.PasiveSuperpowers);
  PlayerStoreProfile::SaveLoadout();
}

bool PlayerAbilityManager::SkinCanBeRemoved(const GameItem* skin, const GameItemAbility* ability) {
  if (!skin) return true;
  for (Slots slots : {Slots(ActiveAbilities), Slots(PasiveAbilities)})
    for (auto& slot : slots) {
      const GameItemAbility* other = slot.Get();
      // The given ability is about to release the skin, so its own claim does not count.
      if (!other || other == ability) continue;
      for (const auto& related : other->RelatedSkins)
        if (related.Get() == skin) return false;
    }
  return true;
}

// Only drops the handles: no power is switched off and the saved loadout is not changed.
void PlayerAbilityManager::Clear() {
  for (auto& slot : ActiveAbilities) slot.Reset();
  for (auto& slot : PasiveAbilities) slot.Reset();
}
