/*
 * Exercises PlayerInfoManager inside a running Runtime: when values are written, how VIP bonuses
 * and running totals are worked out, and what a new game keeps. Values are changed through the
 * store or its static helpers, and the stored copy is then compared with the one in memory. Two
 * empty scenes, "Game" and "Menu", are loaded in turn because listeners and saves depend on scene
 * changes. The last test runs the SyncStoredData migration against the real store.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"
#include "core/ChannelTool.h"
#include "core/EventManager.h"
#include "core/HudEvents.h"
#include "core/SyncStoredData.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "player/PlayerInfoManager.h"
#include "tests/player/TempPrefs.h"

namespace {

using T = PlayerInfoType;

// Reads through the variant without a fallback, so that looking at a value does not create its
// key; -1 stands for a missing one.
int Stored(T type) {
  return BaseProfile::ResolveValueWitoutDefault<int>(PlayerInfoManager::SavedName(type)).value_or(-1);
}
bool HasStored(T type) { return BaseProfile::HasKey(PlayerInfoManager::SavedName(type)); }

// Counts calls and ignores their contents, which is enough to tell how often a coin refresh was
// sent.
class CoinCounter : public IClientEventListener {
 public:
  int count = 0;
  void OnClientEventHandler(ClientEventType, const std::vector<std::any>&) override { ++count; }
};

class PlayerInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scenes have no objects. They exist so that LoadNow has something to load and the scene
    // events fire.
    for (const char* scene : {"Game", "Menu"})
      engine::SceneManager::RegisterScene(scene, engine::Json{{"name", scene}, {"objects", engine::Json::array()}});
    Make();
  }
  void Make() {
    auto* o = rt.world().CreateObject("PlayerInfo");
    store = o->AddComponent<PlayerInfoManager>();
  }
  int Value(T type) const { return store->GetInfoValue(type); }

  // Destroyed last, after the runtime, because the store may still write while the world goes
  // down.
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  PlayerInfoManager* store = nullptr;
};

TEST_F(PlayerInfo, GrowthIsWrittenOnceItReachesTheSaveStep) {
  store->ChangeInfoValue(T::Money, 999, false);
  EXPECT_EQ(Stored(T::Money), 0);
  store->ChangeInfoValue(T::Money, 1, false);
  EXPECT_EQ(Stored(T::Money), 1000);
  // Gems have a step of one: every gain is written.
  store->ChangeInfoValue(T::Gems, 1, false);
  EXPECT_EQ(Stored(T::Gems), 1);
}

TEST_F(PlayerInfo, AFallIsWrittenOnQuit) {
  store->SetInfoValue(T::Money, 5000);
  store->ChangeInfoValue(T::Money, -500, false);
  // The fall to 4500 lives in memory only until the quit below writes it.
  EXPECT_EQ(Stored(T::Money), 5000);
  store->OnApplicationQuit();
  EXPECT_EQ(Stored(T::Money), 4500);
}

TEST_F(PlayerInfo, AFullSaveMovesTheMarksSoGrowthAfterAFallIsWritten) {
  // The set stores 50000 at once. After the fall, the pause saves 5000 and growth is measured from
  // there; against the old mark of 50000, a rise to 45000 would not count as growth and would stay
  // unsaved.
  store->SetInfoValue(T::Money, 50000);
  store->ChangeInfoValue(T::Money, -45000, false);
  store->OnApplicationPause(true);
  EXPECT_EQ(Stored(T::Money), 5000);
  store->ChangeInfoValue(T::Money, 40000, false);
  EXPECT_EQ(Stored(T::Money), 45000) << "a crash now must not lose the 40000 earned";
}

// The expected value is the whole total after the change, starting from 0, not just the bonus.
struct VipCase {
  const char* name;
  T type;
  int vipLevel;
  int amount;
  int expect;
};
class VipBonus : public PlayerInfo, public ::testing::WithParamInterface<VipCase> {};

TEST_P(VipBonus, AddsItsPercentPerLevelAndKeepsTheIntegerPart) {
  const VipCase& c = GetParam();
  store->SetInfoValue(T::VipLvL, c.vipLevel);
  store->ChangeInfoValue(c.type, c.amount, true);
  EXPECT_EQ(Value(c.type), c.expect);
  // The multiplier is the bonus share alone, without the base amount: level 3 with a tenth per
  // level gives 0.3 for money.
  EXPECT_FLOAT_EQ(store->GetVipMult(c.type), c.vipLevel * PlayerInfoManager::DefaultItem(c.type).vipMultipler);
}

// Experience gains a fifth per level, so level 10 adds twice the amount and 50 becomes 150.
// TotalSpentMoney ignores the VIP level altogether.
INSTANTIATE_TEST_SUITE_P(Cases, VipBonus,
                         ::testing::Values(VipCase{"MoneyAtLevel3", T::Money, 3, 100, 130},
                                           VipCase{"SmallMoneyRoundsDown", T::Money, 1, 7, 7},
                                           VipCase{"ExperienceAtLevel10Triples", T::Experience, 10, 50, 150},
                                           VipCase{"SpentMoneyHasNoBonus", T::TotalSpentMoney, 5, 100, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerInfo, MoneyAndGemSetsRefreshTheCoinsAndTheChannelToolsReachTheStore) {
  CoinCounter coins;
  EventManager::Instance()->RegisterClientEventListener(ClientEventType::RefeshCoin, &coins);
  PlayerInfoManager::SetMoney(300);
  EXPECT_EQ(coins.count, 1);
  PlayerInfoManager::AddGem(4);
  // Adding gems raises the count by two, while setting money raised it by one.
  EXPECT_EQ(coins.count, 3);
  EXPECT_EQ(PlayerInfoManager::Gems(), 4);

  ChannelTool::AddMoney(200);
  ChannelTool::AddGems(-1);
  // 300 plus 200 through the channel tool; the gems go from 4 to 3 in the same way.
  EXPECT_EQ(ChannelTool::GetMoney(), 500);
  EXPECT_EQ(ChannelTool::GetGems(), 3);
  EXPECT_EQ(Value(T::Money), 500);
  PlayerInfoManager::AddSpendMoney(120);
  PlayerInfoManager::AddSpendMoney(-20);
  EXPECT_EQ(PlayerInfoManager::TotalSpentMoney(), 100);
  // The counter lives on this test's stack, so it has to be unregistered before it goes out of
  // scope.
  EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::RefeshCoin, &coins);
}

TEST_F(PlayerInfo, RunningTotalsCountGainsOnceFromEachShellSceneLoad) {
  // The listeners that keep the totals arrive with a scene load, so these 10 gems never reach
  // AllReceivedGems.
  store->SetInfoValue(T::Gems, 10);  // no scene yet: not counted
  engine::SceneManager::LoadNow("Menu");
  store->ChangeInfoValue(T::Gems, 5, false);
  store->ChangeInfoValue(T::Gems, -3, false);
  store->ChangeInfoValue(T::Money, 100, false);
  store->ChangeInfoValue(T::Money, -40, false);
  // Only gains are summed: 5 and not 2 for gems, 100 and not 60 for money.
  EXPECT_EQ(Value(T::AllReceivedGems), 5);
  EXPECT_EQ(Value(T::TotalReceivedMoney), 100);

  // Menu -> Game -> Menu: the listeners of the scene left are dropped, not doubled.
  engine::SceneManager::LoadNow("Game");
  engine::SceneManager::LoadNow("Menu");
  store->ChangeInfoValue(T::Gems, 2, false);
  store->ChangeInfoValue(T::Money, 10, false);
  // With the earlier listeners still attached, the gain of 2 would count twice and give 9.
  EXPECT_EQ(Value(T::AllReceivedGems), 7);
  EXPECT_EQ(Value(T::TotalReceivedMoney), 110);
}

TEST_F(PlayerInfo, UnloadAndThePausePanelOfGameWriteEverything) {
  engine::SceneManager::LoadNow("Game");
  store->ChangeInfoValue(T::Money, 300, false);
  EXPECT_EQ(Stored(T::Money), 0);
  // 300 is below the save step, so the write has to come from opening the pause panel.
  HudEvents::RaisePausePanelOpen();
  EXPECT_EQ(Stored(T::Money), 300);

  int heard = 0;
  store->AddOnValueChangedEvent(T::Money, [&](int) { ++heard; });
  // Again under the step: storage stays at 300 until the scene change brings it to 500.
  store->ChangeInfoValue(T::Money, 200, false);
  engine::SceneManager::LoadNow("Menu");  // "Game" unloads
  EXPECT_EQ(Stored(T::Money), 500);
  store->ChangeInfoValue(T::Money, 1, false);
  EXPECT_EQ(heard, 1) << "the listeners of \"Game\" are gone with it";

  // Out of "Game" the pause panel no longer writes.
  store->ChangeInfoValue(T::Money, 99, false);
  // Memory holds 600 by now, and the stored 500 shows that the panel no longer triggers a save.
  HudEvents::RaisePausePanelOpen();
  EXPECT_EQ(Stored(T::Money), 500);
}

TEST_F(PlayerInfo, ANewGameKeepsTheTotalsAndHandsBackEveryGemReceived) {
  engine::SceneManager::LoadNow("Menu");
  // Leaves 15 gems in hand against 40 received, so the 40 after the reset can only come from the
  // received total.
  store->ChangeInfoValue(T::Gems, 40, false);   // all received: 40
  store->ChangeInfoValue(T::Gems, -25, false);  // spent 25
  store->ChangeInfoValue(T::Money, 1500, false);
  PlayerInfoManager::AddSpendMoney(700);  // below its save step: only in memory
  store->SetInfoValue(T::LvL, 7);
  store->SetInfoValue(T::Experience, 900);
  store->SetInfoValue(T::UpgradePoints, 3);
  store->SetInfoValue(T::VipLvL, 2);

  // Static, and here it finds a live store, so the values in memory are reset too; the test after
  // this one covers the case without a store.
  PlayerInfoManager::ClearPlayerInfo();
  EXPECT_EQ(Value(T::Gems), 40);
  EXPECT_EQ(Value(T::Money), 0);
  EXPECT_EQ(Value(T::LvL), 1);
  EXPECT_EQ(Value(T::Experience), 0);
  EXPECT_EQ(Value(T::UpgradePoints), 0);
  EXPECT_EQ(Value(T::VipLvL), 0);
  EXPECT_EQ(Value(T::AllReceivedGems), 40);
  EXPECT_EQ(Value(T::TotalReceivedMoney), 1500);
  // The 700 had never been written, so the reset must take the total from memory and not from
  // storage.
  EXPECT_EQ(Value(T::TotalSpentMoney), 700);

  // The next run finds the same.
  store->OnApplicationQuit();
  prefs.Reopen();
  EXPECT_EQ(Stored(T::Gems), 40);
  EXPECT_EQ(Stored(T::TotalSpentMoney), 700);
  EXPECT_EQ(Stored(T::Money), 0);
}

TEST_F(PlayerInfo, ANewGameWithoutAStoreClearsTheStoredValues) {
  store->SetInfoValue(T::AllReceivedGems, 12);
  store->SetInfoValue(T::Money, 3000);
  store->OnApplicationQuit();
  // Storage was filled by the quit save above. The object is gone once the step has run, and the
  // store pointer must not be used after that.
  engine::World::Destroy(store->gameObject());
  rt.Step();
  ASSERT_EQ(PlayerInfoManager::Instance(), nullptr);
  PlayerInfoManager::ClearPlayerInfo();
  EXPECT_FALSE(HasStored(T::Money));
  // Gems were never set. The 12 is copied from the received total in storage, while the money key
  // is removed outright.
  EXPECT_EQ(Stored(T::Gems), 12);
  EXPECT_EQ(Stored(T::AllReceivedGems), 12);
}

TEST_F(PlayerInfo, TheMigrationReadsAndWritesTheRealValues) {
  store->SetInfoValue(T::Money, 1000);
  store->SetInfoValue(T::Experience, 400);
  store->SetInfoValue(T::UpgradePoints, 2);
  // A save of the older version: it recorded one weapon the older way (3000 more money).
  const SyncStoredData::Sources kept = SyncStoredData::GetSources();
  // The sources are shared by the whole program, so the test changes a copy and puts the kept ones
  // back after the step.
  SyncStoredData::Sources withWeapons = kept;
  withWeapons.weaponNames = {"Pistol"};
  withWeapons.ownsOldWeapon = [](const std::string& n) { return n == "Pistol"; };
  SyncStoredData::SetSources(withWeapons);
  auto* o = rt.world().CreateObject("Sync");
  auto* sync = o->AddComponent<SyncStoredData>();
  // The fields are filled in before the step, which is when the migration runs and reads them.
  sync->work = true;
  sync->VersionKey = "2.0";
  sync->MoneyExchangeRate = 0.5f;
  sync->ExpExchangeRate = 2;
  rt.Step();
  SyncStoredData::SetSources(kept);
  // 1000 plus 3000 for the pistol makes 4000, halved by the rate of 0.5 to 2000. Experience
  // doubles from 400, and upgrade points have no rate.
  EXPECT_EQ(Value(T::Money), 2000);
  EXPECT_EQ(Value(T::Experience), 800);
  EXPECT_EQ(Value(T::UpgradePoints), 2);
  // Written at once, below the save step as they are.
  EXPECT_EQ(Stored(T::Money), 2000);
  EXPECT_EQ(Stored(T::Experience), 800);
  EXPECT_EQ(AppPreferences::GetString(SyncStoredData::VersionKeyHesh), "2.0");
}

}  // namespace
