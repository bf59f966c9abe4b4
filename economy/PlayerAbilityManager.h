#pragma once
// The hero's superpower loadout: three active and five passive slots of
// ability items, restored from the saved loadout record and kept in step with
// it on every change. Static: the slots outlive the scene's objects, which
// they name by weak handle.
#include <array>

#include "economy/GameItemAbility.h"
#include "engine/object/Object.h"

class PlayerAbilityManager {
 public:
  static constexpr int ActiveSlotsCount = 3;
  static constexpr int PasiveSlotsCount = 5;

  static inline std::array<engine::Ref<GameItemAbility>, ActiveSlotsCount> ActiveAbilities;
  static inline std::array<engine::Ref<GameItemAbility>, PasiveSlotsCount> PasiveAbilities;

  // Both slot lists from the current loadout's ids, through the catalogue; ids
  // it does not know (or that are no ability) leave their slot empty.
  static void LoadAbilities();
  // Enable on every filled slot, the active ones first.
  static void EnableEbilities();
  // Puts the ability into that slot of its list: the one there before is
  // disabled first, then the new one enabled and the loadout saved. A slot
  // outside the list is refused (false, logged) and nothing changes.
  static bool AddAbility(GameItemAbility* ability, int slotNumber);
  // Empties and disables the slot holding an item of the same ID; the loadout
  // is saved whether or not one was found.
  static void RemoveAbility(GameItemAbility* ability);
  static bool IsAbilityAdded(const GameItemAbility* ability);
  // -1 when no slot of its list holds an item of its ID.
  static int GetSlotIndex(const GameItemAbility* ability);
  static void SaveAbilities();
  // False when an equipped ability other than the given one lists the skin.
  static bool SkinCanBeRemoved(const GameItem* skin, const GameItemAbility* ability);
  // Every slot empty (a new game, tests).
  static void Clear();
};
