/*
 * Checks the Loadout record by itself: its starting contents, the conversion between weapon slots
 * and their keys, and the trip through saved preferences and back.
 */
#include <gtest/gtest.h>

#include "economy/PlayerStoreProfile.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"

namespace {

TEST(Loadout, ANewRecordHoldsEverySkinKeyEmptyAndNoWeapons) {
  Loadout l;
  EXPECT_TRUE(l.Weapons.empty());
  EXPECT_EQ(l.Skin.size(), 23u);
  EXPECT_EQ(l.Skin.at("ExternalFootsID"), 0);
  EXPECT_EQ(l.ActiveSuperpowers, std::vector<int>(3, 0));
  EXPECT_EQ(l.PasiveSuperpowers, std::vector<int>(5, 0));
}

TEST(Loadout, WeaponKeysCarryTheSlotNumber) {
  EXPECT_EQ(Loadout::KeyFromWeaponSlot(3), "WeaponSlot3");
  EXPECT_EQ(Loadout::WeaponSlotFromKey("WeaponSlot12"), 12);
  // No number, a negative one, a letter, a key of another kind and an empty key all give -1.
  for (const char* bad : {"WeaponSlot", "WeaponSlot-1", "WeaponSlotX", "HatID", ""})
    EXPECT_EQ(Loadout::WeaponSlotFromKey(bad), -1) << bad;
}

TEST(Loadout, ASavedRecordIsWhatTheNextRunLoads) {
  testing_support::TempPrefs prefs;
  testing_support::LogCapture log;
  PlayerStoreProfile::CurrentLoadout = Loadout();
  PlayerStoreProfile::CurrentLoadout.Weapons["WeaponSlot2"] = 7;
  PlayerStoreProfile::CurrentLoadout.Skin["HatID"] = 40;
  PlayerStoreProfile::SaveLoadout();
  prefs.Reopen();
  // Blanked before loading, so the 7 and the 40 can only come from the saved record.
  PlayerStoreProfile::CurrentLoadout = Loadout();
  PlayerStoreProfile::LoadLoadout();
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Weapons.at("WeaponSlot2"), 7);
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Skin.at("HatID"), 40);
  // Has to come before ClearLoadout, since the load after it logs a warning into the same capture.
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 0);
  PlayerStoreProfile::ClearLoadout();
  prefs.Reopen();
  PlayerStoreProfile::LoadLoadout();
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "Cant find saved loadout. Creating new one."));
  EXPECT_TRUE(PlayerStoreProfile::CurrentLoadout.Weapons.empty());
}

}  // namespace
