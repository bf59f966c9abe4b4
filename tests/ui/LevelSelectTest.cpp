/*
 * Checks level progress from the stored profile up to the widgets that show it. LevelsProfile
 * keeps stars and availability per level in the preferences store, the level select screen builds
 * its buttons from that data, and a won level writes back its stars and opens the next one. Each
 * test runs on its own temporary store, which must be in place before the runtime starts and is
 * deleted afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/BaseProfile.h"
#include "engine/object/Transform.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelAnimator.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/LevelSelectManager.h"
#include "ui/LevelWidgets.h"
#include "ui/LevelsProfile.h"
#include "ui/MApplication.h"
#include "ui/MenuPanelManager.h"
#include "ui/UIGame.h"

namespace {

namespace fs = std::filesystem;

// A fresh store under a runtime of its own.
class LevelsFixture : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time off each other's file. The "-wal"
  // and "-shm" files are SQLite's companions to the database; left behind, they could bring old
  // data into a new store.
  static std::string FreshStore() {
    const std::string path =
        (fs::temp_directory_path() / ("bayside-levels-" + std::to_string(::getpid()) + ".db")).string();
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(path + ext);
    return path;
  }
  void TearDown() override {
    // The callback may hold references to a finished test's local variables, so it is dropped
    // before anything else can call it.
    LevelSelectManager::LoadGameScene = nullptr;
    MApplication::SetCurrentLevel(1);
    // The path is copied before Close, since it is read from the open store. The files are removed
    // after closing.
    const std::string path = engine::Prefs::Get().path();
    engine::Prefs::Close();
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(path + ext);
  }
  // What a later run of the game would read.
  static std::string Stored(const std::string& name) {
    // Opens a second store on the same file, so the answer comes from what was written to it and
    // not from values held by the running profile.
    engine::prefs::Store fresh(engine::Prefs::Get().path());
    return fresh.GetString(BaseProfile::Key(name), "<missing>");
  }

  // A level button template: three stars, a number, a button.
  static void RegisterButtonTemplate() {
    engine::Templates::Register("TestLevelButton", engine::Json::parse(R"({
      "name": "TestLevelButton",
      "components": [ { "type": "RectTransform" }, { "type": "Button" },
        { "type": "LevelButtonController",
          "Stars": [ { "$object": "Star1" }, { "$object": "Star2" }, { "$object": "Star3" } ],
          "LevelText": { "$component": { "object": "Number", "type": "Text" } },
          "Button": { "$component": { "object": ".", "type": "Button" } } } ],
      "children": [ { "name": "Star1", "components": [ { "type": "RectTransform" } ] },
                    { "name": "Star2", "components": [ { "type": "RectTransform" } ] },
                    { "name": "Star3", "components": [ { "type": "RectTransform" } ] },
                    { "name": "Number", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] })"));
  }
  LevelSelectManager* MakeSelect(int levels, bool withTemplate = true) {
    engine::SceneObject* o = rt.world().CreateObject("Levels");
    // The screen makes its buttons on activation, so the template and the level count must be set
    // while it is inactive. Callers can read buttons() straight after this returns.
    o->SetActive(false);
    auto* m = o->AddComponent<LevelSelectManager>();
    if (withTemplate) {
      RegisterButtonTemplate();
      m->LevelButtonPrefab.Reset(engine::Templates::Get("TestLevelButton"));
    }
    m->LevelsCount = levels;
    o->SetActive(true);
    return m;
  }
  static int StarsShown(const LevelButtonController& b) {
    int n = 0;
    // Each active star adds 1, because the bool converts to 0 or 1.
    for (const auto& s : b.Stars) n += s->activeSelf();
    return n;
  }

  // The store path is chosen while this member is being initialised, so the runtime never opens
  // the default preferences. FreshStore is static because the fixture is not fully built at that
  // point.
  engine::Runtime rt{[] {
    engine::RuntimeOptions o;
    o.prefsPath = FreshStore();
    return o;
  }()};
};

TEST_F(LevelsFixture, FirstOpeningStoresLevelOneOpenAndLocksTheOthers) {
  // Level 2 is stored before the screen exists, which shows that opening it fills in level 1
  // without touching saved progress.
  LevelsProfile::SetLevelInfo(2, LevelInfo{2, true});
  LevelSelectManager* select = MakeSelect(3);
  EXPECT_EQ(Stored("LevelInfo_1_LevelInfo.isAvaiable"), R"({"$content":true,"$type":"System.Boolean"})");
  ASSERT_EQ(select->buttons().size(), 3u);
  const LevelButtonController& one = *select->buttons()[0];
  const LevelButtonController& two = *select->buttons()[1];
  const LevelButtonController& three = *select->buttons()[2];
  EXPECT_TRUE(one.Button->interactable);
  EXPECT_EQ(one.LevelText->text, "1");
  EXPECT_EQ(StarsShown(one), 0);
  EXPECT_TRUE(two.Button->interactable);
  EXPECT_EQ(StarsShown(two), 2) << "two stars of three";
  EXPECT_TRUE(two.Stars[0]->activeSelf() && two.Stars[1]->activeSelf());
  EXPECT_FALSE(three.Button->interactable);
  EXPECT_EQ(three.LevelText->text, "3");
  EXPECT_EQ(three.gameObject()->transform()->parent(), select->transform());
}

TEST_F(LevelsFixture, WithoutAButtonTemplateNoButtonsAreMadeButLevelOneStillOpens) {
  LevelSelectManager* select = MakeSelect(4, false);
  EXPECT_TRUE(select->buttons().empty());
  // Level 1 is opened even though no template was set, so storing it does not depend on making
  // buttons.
  EXPECT_TRUE(LevelsProfile::GetLevelInfo(1).IsAvailable());
}

TEST_F(LevelsFixture, ChosenLevelOpensTheLoadingPanelAndLoadsHalfASecondLater) {
  LevelsProfile::SetLevelInfo(2, LevelInfo{0, true});
  LevelSelectManager* select = MakeSelect(2);
  engine::SceneObject* menu = rt.world().CreateObject("Menu");
  auto* panels = menu->AddComponent<MenuPanelManager>();
  engine::SceneObject* loading = rt.world().CreateObject("Loading", menu->transform());
  loading->SetActive(false);
  select->MenuPanelManager.Reset(panels);
  select->LoadingPanel.Reset(loading->AddComponent<engine::ui::PanelAnimator>());
  int loads = 0;
  // Replaces the real scene load with a counter, so the delay can be measured without leaving the
  // test.
  LevelSelectManager::LoadGameScene = [&] { ++loads; };
  rt.Step();

  // Buttons are indexed from zero while levels count from one, so index 1 selects level 2.
  select->buttons()[1]->Button->Press();
  EXPECT_EQ(MApplication::CurrentLevel(), 2);
  EXPECT_TRUE(loading->activeSelf());
  rt.StepSeconds(0.4f);
  EXPECT_EQ(loads, 0);
  // 0.4 s is still short of the half second; these 0.2 s bring the total to 0.6 s, and the load
  // must have run exactly once.
  rt.StepSeconds(0.2f);
  EXPECT_EQ(loads, 1);
}

TEST_F(LevelsFixture, WinKeepsTheBestStarsOpensTheNextLevelAndOutlivesANewGame) {
  LevelsProfile::RecordWin(1, 2);
  EXPECT_EQ(LevelsProfile::GetLevelInfo(1).StarsCount(), 2);
  EXPECT_TRUE(LevelsProfile::GetLevelInfo(2).IsAvailable());
  LevelsProfile::RecordWin(1, 1);
  EXPECT_EQ(LevelsProfile::GetLevelInfo(1).StarsCount(), 2) << "a poorer win keeps the record";
  LevelsProfile::RecordWin(1, 3);
  EXPECT_EQ(Stored("LevelInfo_1_LevelInfo.StarsCount"), R"({"$content":3,"$type":"System.Int32"})");
  // Starting a new game clears the base profile, but level records must survive it.
  BaseProfile::ClearBaseProfileWithoutSystemSettings();
  EXPECT_EQ(LevelsProfile::GetLevelInfo(1).StarsCount(), 3);
  EXPECT_TRUE(LevelsProfile::GetLevelInfo(2).IsAvailable());
  EXPECT_FALSE(LevelsProfile::GetLevelInfo(3).IsAvailable());
}

TEST_F(LevelsFixture, WinPanelStarsShowTheWonCountAtMostAll) {
  engine::SceneObject* panel = rt.world().CreateObject("Win");
  // The panel is inactive while its star list is filled, so the controller sees all three stars
  // when it first becomes active and can hide them.
  panel->SetActive(false);
  auto* stars = panel->AddComponent<WinnerStarsController>();
  for (int i = 0; i < 3; ++i)
    stars->Stars.emplace_back(rt.world().CreateObject("Star" + std::to_string(i), panel->transform()));
  panel->SetActive(true);
  for (const auto& s : stars->Stars) EXPECT_FALSE(s->activeSelf()) << "hidden until a win";
  // Five is more than the three stars available; the count must be capped and not run past the
  // list.
  stars->SetStarts(5);
  for (const auto& s : stars->Stars) EXPECT_TRUE(s->activeSelf());
  // A smaller count must also hide stars that an earlier call had shown.
  stars->SetStarts(1);
  EXPECT_TRUE(stars->Stars[0]->activeSelf());
  EXPECT_FALSE(stars->Stars[1]->activeSelf());
}

TEST_F(LevelsFixture, WonLevelOfTheHudStoresItsStarsAndShowsThemOnTheWinPanel) {
  // Completing uses the current level, so the stars go to level 2 and level 3 becomes available.
  MApplication::SetCurrentLevel(2);
  engine::SceneObject* root = rt.world().CreateObject("Game");
  auto* panels = root->AddComponent<MenuPanelManager>();
  auto* hud = root->AddComponent<Game::UI::UIGame>();
  hud->PanelManager.Reset(panels);
  engine::SceneObject* win = rt.world().CreateObject("Win", root->transform());
  win->SetActive(false);
  hud->WinPanel.Reset(win->AddComponent<engine::ui::PanelAnimator>());
  engine::SceneObject* starsRow = rt.world().CreateObject("Stars", win->transform());
  auto* stars = starsRow->AddComponent<WinnerStarsController>();
  for (int i = 0; i < 3; ++i)
    stars->Stars.emplace_back(rt.world().CreateObject("Star" + std::to_string(i), starsRow->transform()));

  hud->Complete(true, 3);
  EXPECT_EQ(LevelsProfile::GetLevelInfo(2).StarsCount(), 3);
  EXPECT_TRUE(LevelsProfile::GetLevelInfo(3).IsAvailable());
  for (const auto& s : stars->Stars) EXPECT_TRUE(s->activeSelf());
  rt.world().DestroyImmediate(root);
}

TEST_F(LevelsFixture, ScrollerStripCrossesInFiveSecondsAndComesBack) {
  auto* strip = rt.world().CreateObject("Strip")->AddComponent<MyScrollerView>();
  rt.StepSeconds(2.5f);
  // The timer gains 0.2 a second (1 over five seconds), so 2.5 s gives 0.5.
  EXPECT_NEAR(strip->timer, 0.5f, 0.01f);
  EXPECT_TRUE(strip->IsReserve);
  // 5.1 s have now passed. The strip reached 1 at 5 s and has been heading back for 0.1 s, which
  // puts the timer just below 1.
  rt.StepSeconds(2.6f);
  EXPECT_FALSE(strip->IsReserve) << "turned at the far end";
  EXPECT_LT(strip->timer, 1.0f);
  // At 10.1 s the way back is over and the flag has flipped again.
  rt.StepSeconds(5);
  EXPECT_TRUE(strip->IsReserve) << "back at the start";
}

}  // namespace
