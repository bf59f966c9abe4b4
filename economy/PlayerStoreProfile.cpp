/*
 * Holds the live loadout and moves it to and from the profile store as one record. LoadLoadout
 * replaces the live copy, other code edits it in place, and SaveLoadout writes it back whole.
 * ClearLoadout is registered during static initialisation as the loadout step of a new game. The
 * older save format is still read here for weapon ownership, one flag per weapon name.
 */
#include "economy/PlayerStoreProfile.h"

#include <cstdlib>

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(PlayerStoreProfile, engine::Behaviour) {}

namespace {
[[maybe_unused]] const bool newGameStep = [] {
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::Loadout, &PlayerStoreProfile::ClearLoadout);
  return true;
}();

const char* const kSkinKeys[] = {"HeadID",         "FaceID",
                                 "BodyID",         "ArmsID",
                                 "ForearmsID",     "HandsID",
                                 "UpperLegsID",    "LowerLegsID",
                                 "FootsID",        "HatID",
                                 "GlassID",        "MaskID",
                                 "LeftBraceletID", "RightBraceletID",
                                 "LeftHuckleID",   "RightHuckleID",
                                 "LeftPalmID",     "RightPalmID",
                                 "LeftToeID",      "RightToeID",
                                 "ExternalBodyID", "ExternalForearmsID",
                                 "ExternalFootsID"};
}  // namespace

Loadout::Loadout() {
  // Puts every skin key in the map with 0, so a fresh loadout already has an entry for each.
  for (const char* key : kSkinKeys) Skin[key] = 0;
}

int Loadout::WeaponSlotFromKey(const std::string& key) {
  const std::string prefix = WeaponsKeyPrefix;
  // Demands at least one character after the prefix; the bare prefix is no slot key.
  if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return -1;
  char* end = nullptr;
  const long n = std::strtol(key.c_str() + prefix.size(), &end, fromBase);
  // The whole rest of the key must be a number: "1" gives slot 1, while "-1" or text left over
  // after the digits gives -1.
  return (end && *end == '\0' && n >= 0) ? static_cast<int>(n) : -1;
}

void Loadout::Describe(engine::json::Record<Loadout>& r) {
  r.Name("Game.Shop.Loadout")
      .Member("Weapons", &Loadout::Weapons)
      .Member("Skin", &Loadout::Skin)
      .Member("ActiveSuperpowers", &Loadout::ActiveSuperpowers)
      .Member("PasiveSuperpowers", &Loadout::PasiveSuperpowers);
}

void PlayerStoreProfile::LoadLoadout() {
  // Asked without a default, so a missing record can be told from a stored one and logged.
  if (auto stored = BaseProfile::ResolveValueWitoutDefault<Loadout>(loadoutSavingKey)) {
    CurrentLoadout = *stored;
    return;
  }
  engine::log::Warning("Cant find saved loadout. Creating new one.");
  // The new loadout exists only in memory until something calls SaveLoadout.
  CurrentLoadout = Loadout();
}

void PlayerStoreProfile::SaveLoadout() { BaseProfile::StoreValue(CurrentLoadout, loadoutSavingKey); }

void PlayerStoreProfile::ClearLoadout() {
  // The live record goes too: the next change would write it back whole.
  CurrentLoadout = Loadout();
  // Deletes under the key that BaseProfile builds from the saving key, not under the plain name.
  AppPreferences::DeleteKey(BaseProfile::Key(loadoutSavingKey));
  AppPreferences::Save();
}

// The weapon name itself is the profile key; a name with no stored value counts as not owned.
bool PlayerStoreProfile::GetOldWeapon(const std::string& weaponName) {
  return BaseProfile::ResolveValue<bool>(weaponName, false);
}
