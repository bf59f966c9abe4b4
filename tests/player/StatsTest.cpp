/*
 * Covers the path from a saved stat level to what the player sees. StatsManager turns levels from
 * the preferences into stat values, UpgradeManager and UpgradeElement spend points to raise those
 * levels, and the bars and texts show the result. The upgrade tests use a fake hero that counts
 * its refreshes, and the display tests build small object trees by hand. Several displays look up
 * their parts when they are added or started, so the order in which the trees are built matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatBar.h"
#include "player/StatText.h"
#include "player/StatsManager.h"
#include "player/UpgradeManager.h"
#include "player/WorldStatBar.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"

namespace {

// Builds one row of the upgrade table. The position in values is the stat level, so the first
// number belongs to a stat that was never upgraded.
StatsMas Entry(StatsList stat, std::vector<float> values) {
  StatsMas m;
  m.name = StatName(stat);
  m.stat = stat;
  m.values = std::move(values);
  return m;
}

TEST(StatsManager, ValuesFollowTheSavedLevelAndTheLastEntryOfAKindCounts) {
  testing_support::TempPrefs prefs;
  StatsManager stats;
  // Health appears twice, and with nothing saved its level is 0, so the later row's first value of
  // 500 wins over 100.
  stats.upgradeValues = {Entry(StatsList::Health, {100, 150, 200, 250, 300, 400}),
                         Entry(StatsList::Stamina, {60, 90, 120, 150, 180, 240}),
                         Entry(StatsList::Health, {500, 600, 700, 800, 900, 1000})};
  stats.Init();
  EXPECT_EQ(StatsManager::Instance(), &stats);
  EXPECT_FLOAT_EQ(stats.GetPlayerStat(StatsList::Health), 500);
  EXPECT_FLOAT_EQ(stats.GetPlayerStat(StatsList::MeleeWeaponDamage), 0) << "a kind without an entry reads 0";
  EXPECT_FLOAT_EQ(stats.stamina.Max, 60);
  EXPECT_FLOAT_EQ(stats.stamina.Current, 60);
  // The rate follows from the maximum: 60 spread over 60 seconds gives 1 per second.
  EXPECT_FLOAT_EQ(stats.stamina.RegenPerSecond, 1) << "a full bar in 60 s";

  StatsManager::SaveStat(StatsList::Stamina, 2);
  EXPECT_EQ(StatsManager::GetStat(StatsList::Stamina), 2);
  // Level 2 picks the third number of the Stamina row. SaveStat is static and reaches this object
  // through the instance that Init set.
  EXPECT_FLOAT_EQ(stats.stamina.Max, 120) << "a save refreshes the instance";
  EXPECT_EQ(stats.upgradeValues[1].SpentPoints, 2);

  // Reopening drops what is only in memory, so the 2 must have been saved.
  prefs.Reopen();
  EXPECT_EQ(StatsManager::GetStat(StatsList::Stamina), 2) << "levels live in the preferences under the kind's name";
  EXPECT_EQ(StatsManager::GetStat(StatsList::Health), 0);

  StatsManager::SaveStat(StatsList::Health, 9);  // a level past the table
  // Each row has six numbers, so level 9 has none; it reads as 0 instead of running past the end.
  EXPECT_FLOAT_EQ(stats.GetPlayerStat(StatsList::Health), 0);
}

TEST(StatsManager, AnUndeclaredKindIsNeitherSavedNorRead) {
  testing_support::TempPrefs prefs;
  testing_support::LogCapture log;
  // 99 is forced into the enum by a cast and names no kind, so the call must log an error and
  // store nothing.
  StatsManager::SaveStat(static_cast<StatsList>(99), 3);
  EXPECT_FALSE(engine::Prefs::HasKey(""));
  EXPECT_EQ(StatsManager::GetStat(static_cast<StatsList>(99)), 0);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "no stat kind 99"));
}

// A hero that counts the stat refreshes the upgrade screen asks for.
class CountingHero : public engine::Behaviour, public PlayerCharacter {
 public:
  int updates = 0;
  StatsManager stats;
  void AddHealth(float) override {}
  StatsManager& Stats() override { return stats; }
  void UpdateStats() override { ++updates; }
};

// Sets up the value store, the player facade with the fake hero, the manager and one Health
// button; these are the parts an upgrade goes through.
class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* services = w.CreateObject("Services");
    values = services->AddComponent<PlayerInfoManager>();
    auto* facade = services->AddComponent<PlayerInteractionsManager>();
    hero = w.CreateObject("Hero")->AddComponent<CountingHero>();
    facade->SetPlayer(hero, hero);
    manager = w.CreateObject("Upgrades")->AddComponent<UpgradeManager>();
    // Indexed by the current stat level: going on from level 2 needs a hero of level 6.
    manager->LevelPerStatLevel = {0, 3, 6, 9, 12};
    element = w.CreateObject("HealthButton")->AddComponent<UpgradeElement>();
    element->stat = StatsList::Health;
  }
  testing_support::TempPrefs prefs;
  engine::World w;
  PlayerInfoManager* values = nullptr;
  CountingHero* hero = nullptr;
  UpgradeManager* manager = nullptr;
  UpgradeElement* element = nullptr;
};

TEST_F(UpgradeTest, TheHeroLevelNeededGrowsWithTheStatLevel) {
  struct Case {
    int statLevel, heroLevel;
    bool allowed;
  };
  // Pairs sit on both sides of a limit, such as 5 and 6 for stat level 2. Stat level 5 is past the
  // table's last entry and passes with a hero of level 12.
  for (Case c : std::vector<Case>{
           {0, 0, true}, {2, 5, false}, {2, 6, true}, {4, 11, false}, {4, 12, true}, {5, 12, true}, {3, 40, true}}) {
    StatsManager::SaveStat(StatsList::Health, c.statLevel);
    PlayerInfoManager::SetLevel(c.heroLevel);
    EXPECT_EQ(manager->EnoughLevelForStatUping(element), c.allowed)
        << "stat " << c.statLevel << ", hero " << c.heroLevel;
  }
  manager->LevelPerStatLevel.clear();
  PlayerInfoManager::SetLevel(1);
  EXPECT_TRUE(manager->EnoughLevelForStatUping(element)) << "no table, no limit";
}

TEST_F(UpgradeTest, AnUpgradeSpendsAPointUpToLevelFive) {
  // This switch outlives the test, so the last line turns it off again.
  engine::log::SetDebug("ShowDebugs", true);
  testing_support::LogCapture log;
  // Level 12 is just what stat level 4 asks for, so the hero's level does not block the first
  // upgrade.
  PlayerInfoManager::SetLevel(12);
  PlayerInfoManager::SetUpgradePoints(3);
  StatsManager::SaveStat(StatsList::Health, 4);

  element->Upgrade();
  EXPECT_EQ(StatsManager::GetStat(StatsList::Health), 5);
  EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 2);
  EXPECT_EQ(hero->updates, 1);

  element->Upgrade();
  // A refused upgrade must leave the level and the points as they were; the hero's refresh count
  // is checked at the end.
  EXPECT_EQ(StatsManager::GetStat(StatsList::Health), 5);
  EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 2) << "a stat at level 5 costs nothing";
  EXPECT_TRUE(log.Contains("max lvl for this stat"));

  // Stamina at level 0 needs no hero level, so the missing points are the sole reason for this
  // refusal.
  PlayerInfoManager::SetUpgradePoints(0);
  element->stat = StatsList::Stamina;
  element->Upgrade();
  EXPECT_EQ(StatsManager::GetStat(StatsList::Stamina), 0);
  EXPECT_TRUE(log.Contains("Not enught upgrade points or not Enough Level For Stat Uping"));
  EXPECT_EQ(hero->updates, 1);
  engine::log::SetDebug("ShowDebugs", false);
}

TEST_F(UpgradeTest, TheButtonFadesWhileTheHeroLevelIsTooLowAndPagesSwitch) {
  auto* image = element->gameObject()->AddComponent<engine::ui::Image>();
  element->ButtonImage = image;
  // Stat level 1 needs hero level 3, so level 1 fades the button and level 3 brings it back to
  // full.
  PlayerInfoManager::SetLevel(1);
  StatsManager::SaveStat(StatsList::Health, 1);
  element->UpdateButtonImage();
  EXPECT_FLOAT_EQ(image->color.a, 0.3f);
  PlayerInfoManager::SetLevel(3);
  element->UpdateButtonImage();
  EXPECT_FLOAT_EQ(image->color.a, 1);

  auto* meleeOn = w.CreateObject("MeleeOn");
  auto* meleeOff = w.CreateObject("MeleeOff");
  auto* carOn = w.CreateObject("CarOn");
  auto* carOff = w.CreateObject("CarOff");
  // Each page has two objects that trade places: the first shows while the page is chosen, the
  // second while it is not.
  manager->Panels = {{"Melee", PanelsList::MeleeWeapon, meleeOn, meleeOff}, {"Car", PanelsList::Car, carOn, carOff}};
  element->panel = PanelsList::Car;
  // Switching works from the button's own panel, so picking Car also has to turn the Melee page
  // off.
  element->SwitchButton();
  EXPECT_FALSE(meleeOn->activeSelf());
  EXPECT_TRUE(meleeOff->activeSelf());
  EXPECT_TRUE(carOn->activeSelf());
  EXPECT_FALSE(carOff->activeSelf());
}

TEST(StatBar, FillsTheSliderAndABlinkAskedWhileHiddenPlaysOnceWhenShown) {
  engine::World w;
  auto* bar = w.CreateObject("StaminaBar");
  auto* slider = bar->AddComponent<engine::ui::Slider>();
  auto* blink = w.CreateObject("Blink");
  // The child and its animator must be in place before StatBar is added, because the bar has
  // already found them when the assertion below runs.
  blink->transform()->SetParent(bar->transform());
  blink->AddComponent<engine::ui::Image>();
  blink->AddComponent<engine::Animator>();
  auto* display = bar->AddComponent<StatBar>();
  display->fillAmountPercent = 0.5f;
  ASSERT_TRUE(display->blinkingImage) << "found on the animator among the children";

  CharacterStat stamina{"Stamina", 80, 0};
  stamina.StatDisplay = display;
  stamina.Setup(20, 80);
  EXPECT_FLOAT_EQ(display->dx, 0.25f);
  // The share is 20 of 80, or 0.25, scaled by the fill percent of 0.5 to 0.125 on the slider.
  EXPECT_FLOAT_EQ(slider->value(), 0.125f);

  bar->SetActive(false);
  stamina.Change(-10);
  // A hidden bar cannot play the blink, so it keeps the request until it is shown.
  EXPECT_TRUE(display->delayedBlink);
  bar->SetActive(true);
  EXPECT_FALSE(display->delayedBlink) << "played on showing";
  // Hiding and showing once more must not bring the blink back, since the request was used up the
  // first time.
  bar->SetActive(false);
  bar->SetActive(true);
  EXPECT_FALSE(display->delayedBlink);
}

TEST(StatBar, WithoutASliderTheBarSaysSoAndSwitchesOff) {
  engine::World w;
  testing_support::LogCapture log;
  auto* display = w.CreateObject("Bar")->AddComponent<StatBar>();
  // The bar has neither a slider nor a child to blink, so both errors are expected and the
  // component disables itself.
  display->SetCurrent(5);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Can't find Slider"));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Can't find blinkingAnimator"));
  EXPECT_FALSE(display->enabled());
}

TEST(StatText, ShowsTheValueWithoutDecimals) {
  engine::World w;
  auto* o = w.CreateObject("Ammo");
  auto* text = o->AddComponent<engine::ui::Text>();
  auto* display = o->AddComponent<StatText>();
  display->Setup(30, 17.6f);
  // 17.6 is rounded to 18 and not cut down to 17.
  EXPECT_EQ(text->text, "18");
}

TEST(WorldStatBar, HiddenWhenEmptyOrFullAndShowsItsShareBetween) {
  engine::Runtime rt;
  auto* bar = rt.world().CreateObject("HealthBar");
  auto* front = rt.world().CreateObject("Front");
  front->transform()->SetParent(bar->transform());
  auto* label = rt.world().CreateObject("Label");
  label->transform()->SetParent(bar->transform());
  auto* text = label->AddComponent<engine::ui::Text>();
  auto* display = bar->AddComponent<WorldStatBar>();
  display->SpriteFrontTrf = front;
  // The first step runs the bar's start, which collects the children; they have to be parented
  // before it.
  rt.Step();
  ASSERT_EQ(display->Children.size(), 2u) << "the direct children, found at start";

  display->Setup(200, 146);
  EXPECT_TRUE(front->activeSelf());
  // 146 of 200 is 73 percent, shown both as the label and as the front sprite's horizontal scale
  // of 0.73.
  EXPECT_EQ(text->text, "73/100");
  EXPECT_FLOAT_EQ(front->transform()->localScale().x, 0.73f);
  // Zero and the maximum are the two hidden ends, and the label goes away together with the front
  // sprite.
  for (float v : {0.f, 200.f}) {
    display->SetCurrent(v);
    EXPECT_FALSE(front->activeSelf()) << v;
    EXPECT_FALSE(label->activeSelf()) << v;
  }
  // Half full again, so hiding must be reversible.
  display->SetCurrent(100);
  EXPECT_TRUE(label->activeSelf());
}

// A display that counts its redraws.
class CountingDisplay : public CharacterStatDisplay {
 public:
  int redraws = 0;
  void UpdateDisplayValue() override { ++redraws; }
  void OnChanged(float) override {}
};

TEST(CharacterStatDisplay, ASlowUpdatingDisplayRedrawsEveryPeriodAfterTheFirst) {
  engine::Runtime rt;
  auto* o = rt.world().CreateObject("Bar");
  // Kept inactive while the update settings are filled in, so that they are in place when the
  // display is switched on.
  o->SetActive(false);
  auto* display = o->AddComponent<CountingDisplay>();
  display->DoSlowUpdate = true;
  display->SlowUpdateRate = 0.5f;
  o->SetActive(true);
  rt.StepFrames(20);  // 1/3 s
  EXPECT_EQ(display->redraws, 0);
  // With the first 20 frames this makes 70, about 1.17 s, so redraws fall at 0.5 s and 1 s and the
  // third is still ahead.
  rt.StepFrames(50);  // past 1 s
  EXPECT_EQ(display->redraws, 2);
}

}  // namespace
