// The game HUD on the real city scene: the back key pauses and resumes, the
// money display follows the store, and both ways back to the menu.
#include <gtest/gtest.h>

#include "core/ExitToMenu.h"
#include "core/GameplayUtils.h"
#include "core/HudEvents.h"
#include "core/SoundManager.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/reflect/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelAnimator.h"
#include "engine/ui/Text.h"
#include "player/PlayerInfoManager.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"
#include "ui/MenuPanelManager.h"
#include "ui/UIGame.h"
#include "ui/UniversalYesNoPanel.h"

namespace {

using Game::UI::UIGame;
using Game::UI::UniversalYesNoPanel;

// The tests step a Runtime by hand inside the test process and read the results from the HUD's
// objects, the time scale and the sound manager. SetUp clears state shared between tests,
// registers the two counting listeners, loads the Game scene and steps it before fetching the HUD;
// TearDown unregisters the listeners. The counters sit at file level because the listeners are
// plain functions with no fixture to reach.
int pauseOpens = 0, exits = 0;
void CountPauseOpen() { ++pauseOpens; }
void CountExit() { ++exits; }

class HudScene : public ::testing::Test {
 protected:
  // Input, sound, time scale and counters are static and would carry over from an earlier test in
  // the same process, so they are reset before the scene loads. A failed assertion here makes the
  // framework skip the test body, so the tests use hud without a null check.
  void SetUp() override {
    engine::Input::ReleaseAll();
    Game::Managers::SoundManager::Reset();
    engine::Time::SetTimeScale(1);
    GameplayUtils::_currentTimeScale = 1;
    pauseOpens = exits = 0;
    HudEvents::AddOnPausePanelOpen(&CountPauseOpen);
    ExitToMenu::Add(&CountExit);
    // An empty menu is enough for the exit tests to have a scene to load; the check avoids
    // registering it again for the next test.
    if (!engine::SceneManager::Exists(UIGame::MenuScene))
      engine::SceneManager::RegisterScene(UIGame::MenuScene,
                                          engine::Json::parse(R"({ "name": "Menu", "objects": [] })"));
    ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
    rt.StepFrames(5);
    hud = UIGame::Instance();
    ASSERT_NE(hud, nullptr);
  }
  void TearDown() override {
    HudEvents::RemoveOnPausePanelOpen(&CountPauseOpen);
    ExitToMenu::Remove(&CountExit);
    engine::Input::ReleaseAll();
    engine::Time::SetTimeScale(1);
    Game::Managers::SoundManager::Reset();
  }
  // Press and release get a frame each, so on return the game has already run one frame past the
  // press. A pause that toggled back on the following frame would show up in the caller's checks.
  void PressEscape() {
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    rt.Step();
    engine::Input::InjectKey(engine::KeyCode::Escape, false);
    rt.Step();
  }
  engine::SceneObject* Hud(const char* path) { return rt.world().Find(std::string("UI/Canvas/Game/") + path); }

  // Members are destroyed in reverse order, so the preferences and the log capture outlive the
  // runtime declared after them.
  testing_support::TempPrefs prefs;
  testing_support::LogCapture log;
  engine::Runtime rt;
  UIGame* hud = nullptr;
};

TEST_F(HudScene, EscapePausesAndTheNextEscapeResumes) {
  engine::SceneObject* pauseButton = Hud("GamePanel/PauseButton");
  ASSERT_NE(pauseButton, nullptr);
  EXPECT_TRUE(pauseButton->activeInHierarchy());

  PressEscape();
  EXPECT_EQ(engine::Time::timeScale(), 0) << "one press pauses and does not resume at once";
  EXPECT_EQ(hud->PanelManager->GetCurrentPanel(), hud->PausePanel.Get());
  EXPECT_TRUE(hud->PausePanel->gameObject()->activeSelf());
  EXPECT_FALSE(pauseButton->activeSelf());
  EXPECT_TRUE(Game::Managers::SoundManager::instance().GameSoundMuted());
  EXPECT_EQ(pauseOpens, 1);
  rt.StepFrames(30);  // the panel's fade runs on real time
  EXPECT_EQ(engine::Time::timeScale(), 0);

  PressEscape();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(hud->PanelManager->GetCurrentPanel(), hud->GamePanel.Get());
  EXPECT_TRUE(pauseButton->activeSelf());
  EXPECT_FALSE(Game::Managers::SoundManager::instance().GameSoundMuted());
  // The time scale, current panel and sound switch with the press, but the panel's object is
  // checked only after 30 frames, which give its fade time to finish.
  rt.StepFrames(30);
  EXPECT_FALSE(hud->PausePanel->gameObject()->activeSelf());

  PressEscape();
  EXPECT_EQ(engine::Time::timeScale(), 0) << "and pauses again";
  EXPECT_EQ(pauseOpens, 2);
  // The capture exists before SetUp runs, so this covers the scene's loading as well.
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

TEST_F(HudScene, TheMoneyDisplayShowsAChange) {
  auto* money = Hud("GamePanel/Money")->GetComponent<engine::ui::Text>();
  PlayerInfoManager::SetMoney(1234);
  rt.Step();
  EXPECT_EQ(money->text, "$ 1234");
  // No frame is stepped after this change: the text has to follow within the call, 1234 - 234 =
  // 1000.
  PlayerInfoManager::AddMoney(-234);
  EXPECT_EQ(money->text, "$ 1000");
}

// Yes runs its action (the load) before the dialog closes: unpaused, the dialog
// had paused the game and resumes it; from the pause panel it leaves it paused.
struct ExitWay {
  const char* name;
  bool fromPausePanel;
  // Expected straight after Yes, before another frame runs: 1 when play was running, 0 when the
  // pause panel was open.
  float timeScaleAfterYes;
};

class HudExit : public HudScene, public ::testing::WithParamInterface<ExitWay> {};

// Both ways must lead to the same dialog, and opening it alone must not count as an exit. Only the
// pause panel's way goes through a button; the other calls the HUD directly.
TEST_P(HudExit, YesLeavesForTheMenu) {
  const ExitWay way = GetParam();
  if (way.fromPausePanel) {
    PressEscape();
    ASSERT_EQ(engine::Time::timeScale(), 0);
    Hud("PausePanel/ExitButton")->GetComponent<engine::ui::Button>()->onClick.Invoke();
  } else {
    hud->ExitInMenu();
  }
  UniversalYesNoPanel* dialog = UniversalYesNoPanel::Instance();
  ASSERT_NE(dialog, nullptr);
  rt.Step();
  EXPECT_TRUE(dialog->shown());
  EXPECT_EQ(dialog->HeaderText->text, "退出游戏");
  EXPECT_EQ(dialog->MessageText->text, "你确定吗?");
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_EQ(exits, 0);

  dialog->YesButton->onClick.Invoke();
  // The exit listener and the log line are due inside the click itself, while the change of scene
  // is checked only after the next step.
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(log.Contains("返回主页"));
  EXPECT_EQ(engine::Time::timeScale(), way.timeScaleAfterYes);
  rt.Step();
  EXPECT_TRUE(engine::SceneManager::IsLoaded(UIGame::MenuScene));
  EXPECT_FALSE(engine::SceneManager::IsLoaded("Game"));
  // The old scene is gone here, so the fixture's hud pointer must not be used any more; the
  // instance is asked for afresh.
  EXPECT_EQ(UIGame::Instance(), nullptr);
}

// The name becomes the end of the test's name, as in YesLeavesForTheMenu/Unpaused, so it must be
// unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Ways, HudExit,
                         ::testing::Values(ExitWay{"Unpaused", false, 1}, ExitWay{"FromThePausePanel", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
