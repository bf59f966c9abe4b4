#pragma once
// What the hero wears and carries, as one saved record, and the profile that
// holds the live copy. Every change rewrites the whole record at once.
#include <map>
#include <string>
#include <vector>

#include "engine/json/Serializer.h"
#include "engine/object/Behaviour.h"

class Loadout {
 public:
  static constexpr const char* WeaponsKeyPrefix = "WeaponSlot";
  static constexpr int fromBase = 10;

  std::map<std::string, int> Weapons;  // "WeaponSlot" + index -> weapon item ID; 0 = emptied
  std::map<std::string, int> Skin;
  std::vector<int> ActiveSuperpowers = std::vector<int>(3, 0);
  std::vector<int> PasiveSuperpowers = std::vector<int>(5, 0);

  Loadout();

  static std::string KeyFromWeaponSlot(int index) { return WeaponsKeyPrefix + std::to_string(index); }
  // The slot number after the prefix; -1 when the key is not a weapon key.
  static int WeaponSlotFromKey(const std::string& key);

  static void Describe(engine::json::Record<Loadout>& r);
};

class PlayerStoreProfile : public engine::Behaviour {
 public:
  static constexpr const char* loadoutSavingKey = "Loadout";
  static inline Loadout CurrentLoadout;

  // The live record becomes the stored one; a new record when nothing usable is stored.
  static void LoadLoadout();
  static void SaveLoadout();
  // The new game's step: the stored record is deleted and the live one emptied.
  static void ClearLoadout();
  // Whether the older save format recorded the weapon as owned (its profile
  // value under the weapon's name; false is stored when there is none).
  static bool GetOldWeapon(const std::string& weaponName);
};
