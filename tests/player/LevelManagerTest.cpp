/*
 * Tests experience, level-ups and the clamped, VIP-boosted player values, then when those values
 * reach the preferences. The first fixture puts the event hub, the value store and the
 * LevelManager on one object, with a sink and two callbacks listening for level-ups. The second
 * fixture replaces the world and reopens the preferences to imitate one run of the game following
 * another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/BaseProfile.h"
#include "engine/object/World.h"
#include "player/LevelManager.h"
#include "player/PlayerInfoManager.h"
#include "quests/GameEventManager.h"
#include "tests/player/TempPrefs.h"

namespace {

// Keeps the level carried by each event, so a test can check the order of level-ups as well as
// their number.
class LevelSink : public IEvent {
 public:
  std::vector<int> levels;
  void NpcKilledEvent(const engine::Vector3&, Faction, HitEntity*, HitEntity*) override {}
  void GetLevelEvent(int level) override { levels.push_back(level); }
};

class LevelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* o = w.CreateObject("Services");
    hub = o->AddComponent<GameEventManager>();
    hub->AddAchievementReceiver(&sink, o);
    values = o->AddComponent<PlayerInfoManager>();
    levels = o->AddComponent<LevelManager>();
    // Two separate callbacks show that adding a second one does not replace the first.
    levels->OnLevelUpAction.Add([this] { ++levelUps; });
    levels->OnLevelUpAction.Add([this] { ++secondListener; });
  }
  int Exp() const { return values->GetInfoValue(PlayerInfoType::Experience); }
  int Lvl() const { return values->GetInfoValue(PlayerInfoType::LvL); }

  // Declared before the world, so it is destroyed after it: the store still writes its values
  // while the world is torn down.
  testing_support::TempPrefs prefs;
  engine::World w;
  LevelSink sink;
  GameEventManager* hub = nullptr;
  PlayerInfoManager* values = nullptr;
  LevelManager* levels = nullptr;
  int levelUps = 0, secondListener = 0;
};

TEST_F(LevelManagerTest, ThresholdsGrowByATenthPerLevel) {
  EXPECT_EQ(levels->ExpForNextLevel, 1100);
  // The fraction is dropped at each level, not once at the end. From 1610 at level 5 the steps are
  // 1771, 1948, 2142, 2356 and 2591, whereas 1000 times 1.1 to the tenth would give 2593.
  for (auto [lvl, exp] :
       std::vector<std::pair<int, int>>{{2, 1210}, {3, 1331}, {5, 1610}, {10, 2591}, {20, 6715}, {30, 17409}})
    EXPECT_EQ(levels->CalculateExpForLvl(lvl, 1000), exp) << "level " << lvl;
}

TEST_F(LevelManagerTest, ExperienceCarriesOverAcrossLevelUps) {
  levels->AddExperience(1099, false);
  EXPECT_EQ(Lvl(), 1);
  levels->AddExperience(1, false);
  EXPECT_EQ(Lvl(), 2);
  EXPECT_EQ(Exp(), 0);
  EXPECT_EQ(levels->ExpForNextLevel, 1210);

  // Level and threshold are both put back by hand, so the next gain starts again from level 1 with
  // 0 experience.
  values->SetInfoValue(PlayerInfoType::LvL, 1);
  levels->ExpForNextLevel = 1100;
  // One gain pays for two levels: 2500 less 1100 leaves 1400, less 1210 leaves 190, which is under
  // the next threshold of 1331.
  levels->AddExperience(2500, false);
  EXPECT_EQ(Lvl(), 3);
  EXPECT_EQ(Exp(), 190);
  // The first 2 comes from the earlier level-up, and the 2 and 3 from the double one.
  EXPECT_EQ(sink.levels, (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(levelUps, 3);
  EXPECT_EQ(secondListener, 3) << "every listener hears each level-up";
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::UpgradePoints), 3);
}

TEST_F(LevelManagerTest, AtTheTopLevelUpsStillPayPointsAndRaiseTheEvent) {
  values->SetInfoValue(PlayerInfoType::LvL, 50);
  // Called directly, without experience, at level 50: the level stays but the point and the event
  // still come.
  levels->LevelUp();
  EXPECT_EQ(Lvl(), 50);
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::UpgradePoints), 1);
  EXPECT_EQ(sink.levels, std::vector<int>{50});
}

TEST_F(LevelManagerTest, VipBonusAddsItsPercentWholePartOnly) {
  values->SetInfoValue(PlayerInfoType::VipLvL, 3);
  values->ChangeInfoValue(PlayerInfoType::Money, 100, true);
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::Money), 130);
  values->SetInfoValue(PlayerInfoType::VipLvL, 1);
  // Ten percent of 7 is 0.7, which is dropped, so the total goes from 130 to 137.
  values->ChangeInfoValue(PlayerInfoType::Money, 7, true);
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::Money), 137);
  values->SetInfoValue(PlayerInfoType::VipLvL, 10);
  levels->AddExperience(100, true);
  EXPECT_EQ(Exp(), 300) << "experience gains 20 % per VIP level";
}

TEST_F(LevelManagerTest, ValuesAreClampedAndListenersHearTheNewValue) {
  std::vector<int> heard;
  values->AddOnValueChangedEvent(PlayerInfoType::Gems, [&](int v) { heard.push_back(v); });
  values->ChangeInfoValue(PlayerInfoType::Gems, -5, false);
  values->ChangeInfoValue(PlayerInfoType::Gems, 2000000, false);
  // A change that clamps back to the old value is still announced: -5 from 0 is heard as 0.
  EXPECT_EQ(heard, (std::vector<int>{0, 1000000}));
  // The amount asked for is kept here, not the 1000000 that was left after clamping.
  EXPECT_EQ(values->InfoItems[PlayerInfoType::Gems].lastValueChange, 2000000);
}

}  // namespace

namespace {

class PlayerValuesSaving : public ::testing::Test {
 protected:
  PlayerInfoManager* NewRun() {
    // The old world goes first, so its closing save lands in the preferences before they are
    // reopened and the next store reads them.
    world.reset();
    prefs.Reopen();
    world = std::make_unique<engine::World>();
    return world->CreateObject("PlayerInfo")->AddComponent<PlayerInfoManager>();
  }
  // The fallback of -1 tells a missing value from a stored 0.
  static int Stored(const char* name) { return BaseProfile::ResolveValue<int>(name, -1); }
  testing_support::TempPrefs prefs;
  std::unique_ptr<engine::World> world;
};

TEST_F(PlayerValuesSaving, GrowthIsWrittenAtEachSaveStepAndEverythingAtTheEnd) {
  PlayerInfoManager* values = NewRun();
  values->ChangeInfoValue(PlayerInfoType::Money, 999, false);
  // Money has a save step of 1000. At 999 the stored value is still the starting 0, and one more
  // coin crosses the step.
  EXPECT_EQ(Stored("MoneyPlayerInfo"), 0);
  values->ChangeInfoValue(PlayerInfoType::Money, 1, false);
  EXPECT_EQ(Stored("MoneyPlayerInfo"), 1000);
  values->ChangeInfoValue(PlayerInfoType::Money, -500, false);
  EXPECT_EQ(Stored("MoneyPlayerInfo"), 1000) << "a fall waits for the full save";
  values = NewRun();  // the end of the run writes the lower value
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::Money), 500);
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::LvL), 1);
}

TEST_F(PlayerValuesSaving, PauseWritesEveryValue) {
  PlayerInfoManager* values = NewRun();
  values->ChangeInfoValue(PlayerInfoType::Experience, 40, false);
  EXPECT_EQ(Stored("ExperiencePlayerInfo"), 0);
  values->OnApplicationPause(true);
  EXPECT_EQ(Stored("ExperiencePlayerInfo"), 40);
}

TEST_F(PlayerValuesSaving, QuitWritesEveryValueWhileTheWorldStillStands) {
  PlayerInfoManager* values = NewRun();
  values->ChangeInfoValue(PlayerInfoType::Experience, 40, false);
  // The value is read while the world is still alive, so the write must come from the quit call
  // and not from the world's destruction.
  world->RunApplicationQuit();
  EXPECT_EQ(Stored("ExperiencePlayerInfo"), 40);
}

}  // namespace
