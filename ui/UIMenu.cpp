/*
 * Runs the main menu's start-up and its two confirmed actions. Each action hands a closure to the
 * scene's yes/no dialog and returns at once; the work happens later, if the player presses Yes.
 * The closures keep a Ref to the menu and look it up again when they run, because the menu may be
 * gone by then. MenuPreSetter clears leftover pauses and may choose the panel that opens first.
 */
#include "ui/UIMenu.h"

#include "core/AppPreferences.h"
#include "core/ChannelSdk.h"
#include "core/GameplayUtils.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/PanelAnimator.h"
#include "ui/LoadSceneController.h"
#include "ui/MApplication.h"
#include "ui/MenuPanelManager.h"
#include "ui/UniversalYesNoPanel.h"

ENGINE_REFLECT(UIMenu, engine::Behaviour) {
  t.Field("ObjClearPrefs", &UIMenu::ObjClearPrefs);
  t.Field("PanelManager", &UIMenu::PanelManager);
  t.Field("SceneController", &UIMenu::SceneController);
  t.Field("LoadingPanel", &UIMenu::LoadingPanel);
  t.Field("Background1", &UIMenu::Background1);
  t.Method("StartNewGame", &UIMenu::StartNewGame);
  t.Method("CloseApplication", &UIMenu::CloseApplication);
  t.Method("showRateUs", &UIMenu::showRateUs);
}

ENGINE_REFLECT(MenuPreSetter, engine::Behaviour) {
  // The registered name differs from the member's; keep the string as it is when renaming the
  // member.
  t.Field("MenuPanelManager", &MenuPreSetter::PanelManager);
  t.Field("LevelsPanel", &MenuPreSetter::LevelsPanel);
}

namespace {
// Logs the missing dialog itself, so a caller only has to return on null. The action is then
// dropped, not run unconfirmed.
Game::UI::UniversalYesNoPanel* Dialog(const char* what) {
  Game::UI::UniversalYesNoPanel* d = Game::UI::UniversalYesNoPanel::Instance();
  if (!d) engine::log::Error("UIMenu: no UniversalYesNoPanel in the scene to confirm {}", what);
  return d;
}
}  // namespace

void UIMenu::Awake() {
  if (engine::SceneObject* o = ObjClearPrefs.Get()) o->SetActive(false);
}

void UIMenu::Start() {
  // Counts starts of the menu, so every return from the game counts as well.
  appLaunchCount = AppPreferences::GetInt(LaunchCountKey, 0) + 1;
  // A missing key reads as 0, so the first start stores 1.
  AppPreferences::SetInt(LaunchCountKey, appLaunchCount);
  AppPreferences::Save();
}

void UIMenu::StartNewGame() {
  engine::log::Info("开始新游戏");
  ChannelSdk::Sdk().ShowBanner("0");
  Game::UI::UniversalYesNoPanel* dialog = Dialog("a new game");
  if (!dialog) return;
  engine::Ref<UIMenu> self(this);
  // The null action makes No just close the dialog, and the final false leaves Yes pressable.
  dialog->DisplayOffer(
      std::string(NewGameHeader), NewGameMessage,
      [self] {
        UIMenu* menu = self.Get();
        if (!menu) return;
        // The saves are reset before a load is asked for, so the new game does not start on old
        // progress. Without a panel manager nothing is loaded, for the same reason.
        MenuPanelManager* panels = menu->PanelManager.Get();
        if (panels) {
          panels->ResetSaves();
          panels->OpenPanel(menu->LoadingPanel.Get());
        } else {
          engine::log::Error("UIMenu: no PanelManager set; the new game cannot reset the saves");
          return;
        }
        // The load takes effect at the end of the frame, after the dialog has closed.
        if (LoadSceneController* c = menu->SceneController.Get())
          c->Load();
        else if (LoadGameScene)
          LoadGameScene();
        else
          engine::SceneManager::LoadScene("Game");
        if (engine::SceneObject* b = menu->Background1.Get()) b->SetActive(false);
      },
      nullptr, false);
}

void UIMenu::CloseApplication() {
  Game::UI::UniversalYesNoPanel* dialog = Dialog("quitting");
  if (!dialog) return;
  engine::Ref<UIMenu> self(this);
  // This form has no header and no action for No, which only closes the dialog.
  dialog->DisplayOffer(QuitMessage, [self] {
    if (UIMenu* menu = self.Get())
      if (MenuPanelManager* panels = menu->PanelManager.Get()) panels->ExitApplication();
  });
}

void MenuPreSetter::Awake() {
  // A game left while paused runs again in the menu, at full speed.
  GameplayUtils::ReleaseAllPauses();
  engine::Time::SetTimeScale(1);
  // The request for the levels panel works once: it goes back to None here, so a later menu start
  // does not repeat it.
  if (MApplication::MenuState() == Constants::MenuState::Levels) {
    if (MenuPanelManager* panels = PanelManager.Get()) panels->FirstOpen = LevelsPanel;
    MApplication::SetMenuState(Constants::MenuState::None);
  }
}
