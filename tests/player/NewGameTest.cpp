// The new game as the running game links it: every owner of stored progress
// takes part through its own registration, nothing set up by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"
#include "economy/ShopManager.h"
#include "engine/runtime/Runtime.h"
#include "player/FactionsManager.h"
#include "player/PlayerInfoManager.h"
#include "tests/player/TempPrefs.h"
#include "ui/MenuPanelManager.h"

namespace {

// Runs a whole Runtime with just a value store and a menu panel added. The preferences are
// declared first and so outlive the runtime and anything it writes while shutting down.
class NewGame : public ::testing::Test {
 protected:
  void SetUp() override {
    store = rt.world().CreateObject("PlayerInfo")->AddComponent<PlayerInfoManager>();
    panels = rt.world().CreateObject("Menu")->AddComponent<MenuPanelManager>();
  }
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  PlayerInfoManager* store = nullptr;
  MenuPanelManager* panels = nullptr;
};

// Fills the preferences with two groups, progress and things to keep, resets once, and then checks
// both groups after a quit and a reopen.
TEST_F(NewGame, ClearsAllProgressAndKeepsRecordsAndSettings) {
  // Progress.
  store->SetInfoValue(PlayerInfoType::Money, 25000);
  store->SetInfoValue(PlayerInfoType::LvL, 9);
  // Received gems and gems in hand differ on purpose: 30 against 4 shows later which of the two
  // the reset hands back.
  store->SetInfoValue(PlayerInfoType::AllReceivedGems, 30);
  store->SetInfoValue(PlayerInfoType::Gems, 4);
  BaseProfile::SetSkipTraining(true);
  const std::vector<std::string> progressNames = {"SuperKick", "Ability", "Any",       "None",
                                                  "none",      "Health",  "CarHealth", "BodyArmorPickupChance"};
  // The value itself is irrelevant, since the check afterwards is whether the key still exists.
  for (const std::string& n : progressNames) BaseProfile::StoreValue(1, n);
  BaseProfile::StoreArray(std::vector<int>{2, 3}, FactionsManager::PlayerRelationsFactionsArrayName);
  BaseProfile::StoreArray(std::vector<float>{-20, 15}, FactionsManager::PlayerRelationsValuesArrayName);
  ShopManager::BoughtItemsCoins = {{11, 1}};
  ShopManager::BoughtItemsGems = {{40, 2}};
  // Writes the two bought-item tables to storage, so the reset has stored data to remove and not
  // just the tables in memory.
  ShopManager::SaveBI();
  for (const char* k : {"ChipsWave", "ChipsCheetWave", "ChipsSurvival", "ChipsCheetSurvival"})
    AppPreferences::SetInt(k, 5);
  // What a new game keeps.
  for (const char* k : {"WaveKey", "SurvivalKey", "appLaunchCount", "FirstGame"}) AppPreferences::SetInt(k, 3);
  // A lookup that finds nothing stores its fallback, so this call is enough to create the key that
  // is checked at the end.
  BaseProfile::ResolveValue<int>("QualityLevel", 6);
  BaseProfile::SetSoundVolume(0.5f);
  BaseProfile::StoreValue(true, "PerformanceDetected");
  BaseProfile::StoreValue(7, "MaxCountVehicles");
  BaseProfile::StoreValue(true, "PPConfirmed");
  AppPreferences::Save();

  // The single call under test. The owners of the data above are not called one by one.
  panels->ResetSaves();
  // What the next start of the game finds.
  store->OnApplicationQuit();
  // Reopening comes after the store's quit save. A store still holding the old 25000 would have
  // written it back over the cleared value, and the checks below would see it.
  prefs.Reopen();

  EXPECT_FALSE(BaseProfile::HasKey("SkipTraining"));
  for (const std::string& n : progressNames) EXPECT_FALSE(BaseProfile::HasKey(n)) << n;
  EXPECT_FALSE(BaseProfile::ResolveArray<int>(FactionsManager::PlayerRelationsFactionsArrayName).has_value());
  EXPECT_FALSE(BaseProfile::ResolveArray<float>(FactionsManager::PlayerRelationsValuesArrayName).has_value());
  // Loads the tables again, so that their emptiness speaks for the stored data and not for what
  // was left in memory.
  ShopManager::LoadBI();
  EXPECT_TRUE(ShopManager::BoughtItemsCoins.empty());
  EXPECT_TRUE(ShopManager::BoughtItemsGems.empty());
  for (const char* k : {"ChipsWave", "ChipsCheetWave", "ChipsSurvival", "ChipsCheetSurvival"})
    EXPECT_FALSE(AppPreferences::HasKey(k)) << k;
  // The running store wrote its fresh values on the way out.
  EXPECT_EQ(BaseProfile::ResolveValue<int>("MoneyPlayerInfo", -1), 0);
  // The fresh level is 1 and not 0, so a plain zeroing of the values would fail here.
  EXPECT_EQ(BaseProfile::ResolveValue<int>("LvLPlayerInfo", -1), 1);
  EXPECT_EQ(BaseProfile::ResolveValue<int>("GemsPlayerInfo", -1), 30) << "every gem received comes back";
  // The live store must have been reset as well, not only the stored copy.
  EXPECT_EQ(store->GetInfoValue(PlayerInfoType::Money), 0);
  EXPECT_EQ(store->GetInfoValue(PlayerInfoType::LvL), 1);

  // The fallback of 0 differs from the stored 3, so a cleared key would show.
  for (const char* k : {"WaveKey", "SurvivalKey", "appLaunchCount", "FirstGame"})
    EXPECT_EQ(AppPreferences::GetInt(k, 0), 3) << k;
  EXPECT_TRUE(BaseProfile::HasKey("QualityLevel"));
  EXPECT_EQ(BaseProfile::SoundVolume(), 0.5f);
  EXPECT_TRUE(BaseProfile::ResolveValue<bool>("PerformanceDetected", false));
  EXPECT_EQ(BaseProfile::ResolveValue<int>("MaxCountVehicles", 0), 7);
  EXPECT_TRUE(BaseProfile::ResolveValue<bool>("PPConfirmed", false));
}

}  // namespace
