/*
 * Drives the yes/no dialog, the back key, the menu's panels and the start of a new game without
 * the real scenes. Shell resets the static switches around each test and builds the smallest
 * dialog that works; Panels adds a menu manager with three panels to it. Tests call or press
 * something, run frames where a component acts only on its update, then look at what is active,
 * whether the game is paused and which callbacks ran. The last test builds the menu and the dialog
 * from the game's data instead, so it also covers how their buttons are connected.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"
#include "core/GameplayUtils.h"
#include "core/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelAnimator.h"
#include "engine/ui/Panels.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/player/TempPrefs.h"
#include "ui/BackButton.h"
#include "ui/HidePanel.h"
#include "ui/MenuPanelManager.h"
#include "ui/UIMenu.h"
#include "ui/UniversalYesNoPanel.h"

namespace {

using Game::UI::UniversalYesNoPanel;

// A sprite with nothing but a name, which is enough for ImageOf to tell which picture the dialog
// chose.
engine::ui::SpritePtr Named(const char* name) {
  auto s = std::make_shared<engine::ui::Sprite>();
  s->name = name;
  return s;
}

class Shell : public ::testing::Test {
 protected:
  // These values are static and outlive a test, so each test begins from running time, audible
  // game sound, and dialogs and back buttons allowed.
  void SetUp() override {
    Game::Managers::SoundManager::Reset();
    engine::Time::SetTimeScale(1);
    // Resuming goes back to a remembered time scale, so a value left by an earlier test is cleared
    // along with the scale itself.
    GameplayUtils::_currentTimeScale = 1;
    UniversalYesNoPanel::CanShow = true;
    BackButton::BackButtonsActive = true;
  }
  void TearDown() override {
    // A test's callback may hold a reference to one of its local variables, which is gone by now.
    UniversalYesNoPanel::IsPlayerDead = nullptr;
    UniversalYesNoPanel::CanShow = true;
    BackButton::BackButtonsActive = true;
    engine::Time::SetTimeScale(1);
    Game::Managers::SoundManager::Reset();
  }
  engine::SceneObject* Child(const char* name, engine::SceneObject* parent) {
    auto* o = rt.world().CreateObject(name);
    o->transform()->SetParent(parent->transform());
    return o;
  }
  // The image is needed even though nothing is drawn: the dialog puts its chosen sprite there and
  // ImageOf reads it back.
  engine::ui::Button* MakeButton(const char* name, engine::SceneObject* parent) {
    auto* o = Child(name, parent);
    o->AddComponent<engine::ui::RectTransform>();
    o->AddComponent<engine::ui::Image>();
    return o->AddComponent<engine::ui::Button>();
  }
  // The smallest dialog: content with a header block, two texts and two buttons.
  UniversalYesNoPanel* MakeDialog() {
    auto* root = rt.world().CreateObject("YesNo");
    auto* content = Child("Content", root);
    auto* header = Child("Header", content);
    auto* d = root->AddComponent<UniversalYesNoPanel>();
    d->Content.Reset(content->AddComponent<engine::ui::RectTransform>());
    d->HeaderContent.Reset(header->AddComponent<engine::ui::RectTransform>());
    // The title text sits on the header block itself, so hiding the block hides the title too.
    d->HeaderText.Reset(header->AddComponent<engine::ui::Text>());
    d->MessageText.Reset(Child("Message", content)->AddComponent<engine::ui::Text>());
    d->YesButton.Reset(MakeButton("Yes", content));
    d->NoButton.Reset(MakeButton("No", content));
    d->yesSprite = Named("yes");
    d->noSprite = Named("no");
    d->ShowAdsSprite = Named("ads");
    d->LoseMoneySprite = Named("lose");
    // Only the content is switched off. The dialog's own object stays active and keeps updating,
    // which lets it show a held-back request in a later frame.
    content->SetActive(false);
    return d;
  }
  // A missing image or sprite gives an empty name, so a comparison fails instead of crashing. The
  // button reference itself must be set.
  static std::string ImageOf(const engine::Ref<engine::ui::Button>& b) {
    auto* image = b.Get()->GetComponent<engine::ui::Image>();
    return image && image->sprite ? image->sprite->name : "";
  }

  testing_support::TempPrefs prefs;
  engine::Runtime rt;
};

TEST_F(Shell, DialogPausesTheGameUntilAnswered) {
  auto* d = MakeDialog();
  std::vector<std::string> calls;
  // The last argument decides whether Yes can be pressed: false leaves the button usable, true
  // disables it, as the next test shows.
  d->DisplayOffer(
      std::string("新游戏"), "确定?", [&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); }, false);
  EXPECT_TRUE(d->shown());
  EXPECT_TRUE(d->HeaderContent.Get()->gameObject()->activeSelf());
  EXPECT_EQ(d->HeaderText.Get()->text, "新游戏");
  EXPECT_EQ(d->MessageText.Get()->text, "确定?");
  EXPECT_TRUE(GameplayUtils::OnPause());
  EXPECT_TRUE(Game::Managers::SoundManager::instance().GameSoundMuted());
  EXPECT_TRUE(d->YesButton.Get()->interactable);

  // MakeDialog connects no listeners, so the test links the button to YesClick as the menu's data
  // would.
  d->YesButton.Get()->onClick.AddListener([d] { d->YesClick(); });
  d->YesButton.Get()->Press();
  // Answering runs the chosen action once, closes the dialog and gives back both the time and the
  // sound.
  EXPECT_EQ(calls, std::vector<std::string>{"yes"});
  EXPECT_FALSE(d->shown());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
  EXPECT_FALSE(Game::Managers::SoundManager::instance().GameSoundMuted());

  // Without a header or a No action: No only closes.
  d->DisplayOffer("Are you sure you want to quit?", [&] { calls.push_back("quit"); });
  EXPECT_FALSE(d->HeaderContent.Get()->gameObject()->activeSelf());
  d->NoClick();
  // The count is still 1 from the first dialog, so closing with No did not run the quit action.
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(d->shown());
}

// The dialog may end only a pause it began itself. Opened over the pause panel, it has to leave
// that panel's pause in place when it closes.
TEST_F(Shell, DialogOpenedWhilePausedLeavesTheGamePaused) {
  auto* d = MakeDialog();
  // Half speed rather than 1, so the end of the test can tell the earlier speed being restored
  // from a plain reset to full speed.
  engine::Time::SetTimeScale(0.5f);
  GameplayUtils::PauseGame();  // the pause panel
  d->DisplayOffer(
      std::string("Exit"), "Back to the menu?", [] {}, nullptr, true);
  EXPECT_FALSE(d->YesButton.Get()->interactable);
  d->NoClick();
  EXPECT_TRUE(GameplayUtils::OnPause()) << "the pause panel's pause is not the dialog's to end";
  GameplayUtils::ResumeGame();
  // Had the dialog stored the paused time scale as the one to return to, the game would not get
  // its 0.5 back here.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
}

// While CanShow is false a request waits, and a newer one replaces it. The images are chosen when
// the request is made, the pause begins when the dialog appears.
TEST_F(Shell, DialogHeldBackShowsOnceAllowedWithTheLastRequestAndItsImages) {
  auto* d = MakeDialog();
  bool dead = true;
  // Holds a reference to the local flag, so changing the flag later changes the answer.
  UniversalYesNoPanel::IsPlayerDead = [&] { return dead; };
  UniversalYesNoPanel::CanShow = false;
  std::vector<std::string> calls;
  d->DisplayOffer(
      std::string("A"), "first", [&] { calls.push_back("first"); }, nullptr, false);
  d->DisplayOffer(
      std::string("B"), "second", [&] { calls.push_back("second"); }, nullptr, false);
  dead = false;  // the hero got up before the dialog shows: the images stay those of the request
  rt.StepFrames(3);
  EXPECT_FALSE(d->shown());
  // A waiting dialog must not stop the game, since the player sees nothing that could be answered.
  EXPECT_FALSE(GameplayUtils::OnPause());

  UniversalYesNoPanel::CanShow = true;
  rt.Step();
  EXPECT_TRUE(d->shown());
  EXPECT_TRUE(GameplayUtils::OnPause());
  EXPECT_EQ(d->MessageText.Get()->text, "second");
  // The hero was dead when the second request came in, hence the advert and lose-money pictures,
  // although the flag has been false since then.
  EXPECT_EQ(ImageOf(d->YesButton), "ads");
  EXPECT_EQ(ImageOf(d->NoButton), "lose");
  d->YesClick();
  // The first request's action was dropped together with its text.
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  EXPECT_FALSE(GameplayUtils::OnPause());
  rt.StepFrames(2);
  EXPECT_FALSE(d->shown()) << "one dialog for both requests";

  // This request is made with the hero alive, so the pictures from the one before must be replaced
  // by the plain pair.
  d->DisplayOffer(
      std::string("C"), "alive", [] {}, nullptr, false);
  EXPECT_EQ(ImageOf(d->YesButton), "yes");
  EXPECT_EQ(ImageOf(d->NoButton), "no");
}

TEST_F(Shell, BackKeyClicksEveryActiveBackButtonAndNoneWhileDisabled) {
  auto* canvas = rt.world().CreateObject("Canvas");
  int clicks = 0;
  std::vector<engine::ui::Button*> buttons;
  // All three get a back button and count into the same variable; the third is then deactivated
  // and must not add to it.
  for (const char* name : {"Close", "Back", "Hidden"}) {
    auto* b = MakeButton(name, canvas);
    b->gameObject()->AddComponent<BackButton>();
    b->onClick.AddListener([&] { ++clicks; });
    buttons.push_back(b);
  }
  buttons[2]->gameObject()->SetActive(false);
  // One frame with the key down and one with it up, so each call is a separate press and a key
  // still held cannot count again.
  auto press = [&] {
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    rt.Step();
    engine::Input::InjectKey(engine::KeyCode::Escape, false);
    rt.Step();
  };
  // Gives the new buttons one frame to start before the first press.
  rt.Step();
  press();
  EXPECT_EQ(clicks, 2) << "both active buttons, once each";

  BackButton::ChangeBackButtonsStatus(false);  // the quest-complete panel shows
  press();
  EXPECT_EQ(clicks, 2);
  BackButton::ChangeBackButtonsStatus(true);
  press();
  // 2 + 2 = 4: the press made while back buttons were off is lost, not saved up for later.
  EXPECT_EQ(clicks, 4);
}

class Panels : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    auto* o = rt.world().CreateObject("Menu");
    click = o->AddComponent<engine::AudioSource>();
    // A default recipe will do, because the tests only ask whether the source is playing.
    click->clip = engine::audio::Synth::Make("click", engine::audio::SynthRecipe{});
    menu = o->AddComponent<MenuPanelManager>();
    for (const char* name : {"Main", "Settings", "Shop"}) {
      auto* p = rt.world().CreateObject(name);
      p->AddComponent<engine::ui::RectTransform>();
      panels.push_back(p->AddComponent<engine::ui::PanelAnimator>());
      // Panels start inactive, so one that is active later was opened by the manager.
      p->SetActive(false);
    }
    // Set after the manager was added, yet still in time, because the manager opens its first
    // panel during the first frame.
    menu->FirstOpen.Reset(panels[0]);
  }
  // Open means both that the object is active and that its animator has the flag; a panel with
  // only one of them is half switched.
  bool Open(int i) const { return panels[i]->gameObject()->activeSelf() && panels[i]->GetBool("Open"); }
  int ActiveCount() const {
    int n = 0;
    for (auto* p : panels) n += p->gameObject()->activeSelf();
    return n;
  }
  engine::AudioSource* click = nullptr;
  MenuPanelManager* menu = nullptr;
  std::vector<engine::ui::PanelAnimator*> panels;
};

TEST_F(Panels, OnePanelOpenAtATime) {
  rt.Step();
  EXPECT_EQ(menu->GetCurrentPanel(), panels[0]);
  EXPECT_TRUE(Open(0));
  EXPECT_TRUE(click->isPlaying());
  // Switching is complete when the call returns: no frame is run before the old panel is found
  // closed and the new one open.
  menu->OpenPanel(panels[1]);
  EXPECT_TRUE(Open(1));
  EXPECT_FALSE(panels[0]->gameObject()->activeSelf());
  EXPECT_FALSE(panels[0]->GetBool("Open")) << "closed before it was deactivated";
  EXPECT_EQ(ActiveCount(), 1);

  // The open panel again: no animator write, no click.
  click->Stop();
  // The flag is cleared by hand as a marker. If opening the current panel again wrote to the
  // animator, the flag would be true afterwards.
  panels[1]->SetBool("Open", false);
  menu->OpenPanel(panels[1]);
  EXPECT_FALSE(panels[1]->GetBool("Open"));
  EXPECT_FALSE(click->isPlaying());

  menu->SwitchPanel(panels[2]);
  EXPECT_TRUE(Open(2));
  // SwitchPanel works as a toggle: with panels[2] already open, the second call returns to
  // FirstOpen.
  menu->SwitchPanel(panels[2]);
  EXPECT_EQ(menu->GetCurrentPanel(), panels[0]) << "switching the open panel goes back to the first";
  EXPECT_TRUE(Open(0));
  EXPECT_EQ(ActiveCount(), 1);

  // Null is a valid argument: it closes the open panel and leaves no current one.
  menu->OpenPanel(nullptr);
  EXPECT_EQ(menu->GetCurrentPanel(), nullptr);
  EXPECT_EQ(ActiveCount(), 0);
  menu->OpenPanel(panels[1]);
  menu->CloseCurrentPanel();
  EXPECT_EQ(ActiveCount(), 0);
}

TEST_F(Panels, HidePanelHidesItsOwnObject) {
  auto* h = panels[1]->gameObject()->AddComponent<HidePanel>();
  menu->OpenPanel(panels[1]);
  h->DeActive();
  EXPECT_FALSE(panels[1]->gameObject()->activeSelf());
}

// The models follow the player's sitting state, but only when it changes, so visibility set by
// others in between is not overwritten each frame.
TEST_F(Panels, HideMeHidesItsModelsWhileThePlayerSitsInAVehicle) {
  auto* hider = rt.world().CreateObject("Hider")->AddComponent<HideMe>();
  auto* a = rt.world().CreateObject("ModelA");
  auto* b = rt.world().CreateObject("ModelB");
  // The third reference is empty on purpose; hiding and showing have to skip it.
  hider->Models = {engine::Ref<engine::SceneObject>(a), engine::Ref<engine::SceneObject>(b), {}};
  rt.Step();
  EXPECT_TRUE(a->activeSelf()) << "no facade: nobody sits anywhere";
  // The facade appears only after the hider has already run a frame, so the hider must cope with
  // its absence and find it later.
  auto* facade = rt.world().CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
  facade->sitInVehicle = true;
  rt.Step();
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_TRUE(hider->isHiden);
  a->SetActive(true);  // shown by someone else while hidden: left alone until the next change
  rt.Step();
  EXPECT_TRUE(a->activeSelf());
  facade->sitInVehicle = false;
  rt.Step();
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(hider->isHiden);
}

// Follows the confirmed new game through its effects: saved progress is erased, the loading panel
// opens, the background goes and the scene load is requested.
TEST_F(Panels, NewGameResetsSavesLoadsTheGameAtTheEndOfTheFrameAndCountsLaunches) {
  auto* dialog = MakeDialog();
  auto* o = rt.world().CreateObject("UIMenu");
  auto* ui = o->AddComponent<UIMenu>();
  auto* clearPrefs = rt.world().CreateObject("ClearPrefs");
  auto* background = rt.world().CreateObject("Background1");
  ui->ObjClearPrefs.Reset(clearPrefs);
  ui->PanelManager.Reset(menu);
  ui->LoadingPanel.Reset(panels[2]);
  ui->Background1.Reset(background);
  // Called by hand because the references were set only after the component had been added.
  ui->Awake();
  EXPECT_FALSE(clearPrefs->activeSelf());
  rt.Step();
  EXPECT_EQ(ui->appLaunchCount, 1);
  // The count is written to the preferences as well as to the field, so the next menu can continue
  // from it.
  EXPECT_EQ(AppPreferences::GetInt(UIMenu::LaunchCountKey), 1);

  // Leaves a saved key behind, so the test can see that the new game erases it.
  BaseProfile::SetSkipTraining(true);
  std::vector<std::string> order;
  // Stands in for the real scene load and notes whether the game was paused at that moment.
  UIMenu::LoadGameScene = [&] { order.push_back(GameplayUtils::OnPause() ? "load while paused" : "load"); };
  ui->StartNewGame();
  EXPECT_EQ(dialog->HeaderText.Get()->text, UIMenu::NewGameHeader);
  EXPECT_EQ(dialog->MessageText.Get()->text, UIMenu::NewGameMessage);
  dialog->YesClick();
  // The callback holds a reference to the local list, so it is removed before the list goes away.
  UIMenu::LoadGameScene = nullptr;
  // The Yes action runs before the dialog ends its pause: the load is requested while paused, and
  // by the time YesClick returns the pause is over.
  EXPECT_EQ(order, std::vector<std::string>{"load while paused"});
  EXPECT_FALSE(BaseProfile::HasKey("SkipTraining"));
  EXPECT_EQ(menu->GetCurrentPanel(), panels[2]);
  EXPECT_FALSE(background->activeSelf());
  EXPECT_FALSE(GameplayUtils::OnPause());

  // A second start of the menu counts again.
  auto* again = rt.world().CreateObject("UIMenu2")->AddComponent<UIMenu>();
  rt.Step();
  // Still 2 after a new game was started in between: erasing the saved progress leaves the launch
  // count alone, otherwise this would be 1.
  EXPECT_EQ(again->appLaunchCount, 2);
}

// No frame is run: adding the component to an active object is enough to bring the time scale back
// to 1.
TEST_F(Shell, MenuRunsAtFullSpeedAfterAGameLeftPaused) {
  GameplayUtils::PauseGame();
  rt.world().CreateObject("PreSetter")->AddComponent<MenuPreSetter>();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
}

}  // namespace

namespace {

// The menu and the dialog as the data builds them.
TEST_F(Shell, MenuPanelsFromDataConfirmANewGameInChinese) {
  BaseProfile::StoreValue(true, "PerformanceDetected");  // not the first run: the menu shows at once
  auto* canvas = rt.world().CreateObject("Root");
  auto* menuObject = engine::ui::Panels::Instantiate("MainMenu", canvas->transform());
  auto* dialogObject = engine::ui::Panels::Instantiate("YesNoPanel", canvas->transform());
  ASSERT_TRUE(menuObject && dialogObject);
  rt.Step();
  auto* dialog = UniversalYesNoPanel::Instance();
  ASSERT_NE(dialog, nullptr);
  // Asserted rather than expected, since the rest of the test dereferences these parts and would
  // crash if the data left one unconnected.
  ASSERT_TRUE(dialog->Content && dialog->MessageText && dialog->YesButton && dialog->NoButton);
  EXPECT_FALSE(dialog->shown());
  auto* panels = menuObject->GetComponent<MenuPanelManager>();
  ASSERT_NE(panels, nullptr);
  ASSERT_NE(panels->GetCurrentPanel(), nullptr);
  EXPECT_EQ(panels->GetCurrentPanel()->gameObject()->name, "Main");

  auto* newGame = menuObject->transform()->Find("Main/NewGame");
  ASSERT_NE(newGame, nullptr);
  // The test adds no listener here, so the dialog opens only if the data has connected this button
  // to the new-game action.
  newGame->gameObject()->GetComponent<engine::ui::Button>()->Press();
  EXPECT_TRUE(dialog->shown());
  EXPECT_EQ(dialog->HeaderText.Get()->text, "新游戏");
  EXPECT_TRUE(GameplayUtils::OnPause());

  // The back key answers No: the dialog closes, nothing else does.
  engine::Input::InjectKey(engine::KeyCode::Escape, true);
  // The dialog must close in the same frame in which the key goes down, without waiting for its
  // release.
  rt.Step();
  engine::Input::InjectKey(engine::KeyCode::Escape, false);
  EXPECT_FALSE(dialog->shown());
  EXPECT_FALSE(GameplayUtils::OnPause());
}

}  // namespace
