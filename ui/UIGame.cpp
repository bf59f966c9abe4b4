/*
 * Runs the level's HUD: it counts play time towards the next interstitial, switches panels, writes
 * the gauges and texts, and ends or leaves the level. Awake resets the state shared across scenes
 * and publishes the instance. Complete takes a result once per scene, pauses the game and opens
 * the matching panel. Leaving goes through ExitInMenu, whose dialog calls ExitToMenuNow on
 * confirmation.
 */
#include "ui/UIGame.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/ChannelSdk.h"
#include "core/ChannelTool.h"
#include "core/EventManager.h"
#include "core/ExitToMenu.h"
#include "core/GameplayUtils.h"
#include "core/HudEvents.h"
#include "engine/audio/AudioSource.h"
#include "engine/channel/SdkInterface.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/PanelAnimator.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/LevelWidgets.h"
#include "ui/LevelsProfile.h"
#include "ui/MApplication.h"
#include "ui/MenuPanelManager.h"
#include "ui/UniversalYesNoPanel.h"

ENGINE_REFLECT_AS(Game::UI::UIGame, engine::Behaviour, "UIGame") {
  using G = Game::UI::UIGame;
  t.Field("ScreenshotKey", &G::ScreenshotKey);
  t.Field("PauseKey", &G::PauseKey);
  t.Field("HDScreenshots", &G::HDScreenshots);
  t.Field("ShowFrameTime", &G::ShowFrameTime);
  t.Field("PanelManager", &G::PanelManager);
  t.Field("GamePanel", &G::GamePanel);
  t.Field("PausePanel", &G::PausePanel);
  t.Field("LoosePanel", &G::LoosePanel);
  t.Field("WinPanel", &G::WinPanel);
  t.Field("achievmentUI", &G::achievmentUI);
  t.Field("PauseButton", &G::PauseButton);
  t.Field("Timer", &G::Timer);
  t.Field("Score", &G::Score);
  t.Field("ProgeressBar", &G::ProgeressBar);
  t.Field("HpBar", &G::HpBar);
  // Pause is overloaded, so the cast picks the form without arguments for the registered name.
  t.Method("Pause", static_cast<void (G::*)()>(&G::Pause));
  t.Method("Resume", &G::Resume);
  t.Method("OpenPausePanel", &G::OpenPausePanel);
  t.Method("ClosePausePanel", &G::ClosePausePanel);
  t.Method("Win", &G::Win);
  t.Method("Loose", &G::Loose);
  t.Method("ExitInMenu", &G::ExitInMenu);
}

namespace Game::UI {

namespace {
// The HUD that awoke last. Readers must expect null before the first Awake and after the HUD is
// destroyed.
engine::Ref<UIGame> current;

void PlayAudio(engine::ui::PanelAnimator* panel) {
  if (!panel) return;
  if (auto* a = panel->GetComponent<engine::AudioSource>()) a->Play();
}
}  // namespace

UIGame* UIGame::Instance() { return current.Get(); }

void UIGame::Awake() {
  // A scene entered while paused runs: the holds of the scene left are void.
  GameplayUtils::ReleaseAllPauses();
  // The flag is static and outlives the scene: left true, it would make Complete ignore the next
  // level's result.
  isCompleted = false;
  current.Reset(this);
  ChannelSdk::Sdk().ShowBanner("0");
  timer = 0;
  engine::gui::ShowFrameTime(ShowFrameTime);
}

void UIGame::OnDestroy() {
  // Clears only its own entry, so a HUD that has already replaced this one stays registered.
  if (current.Get() == this) current.Reset();
  // The overlay belongs to play: the menu after it shows none.
  if (ShowFrameTime) engine::gui::ShowFrameTime(false);
}

void UIGame::Update() {
  // Game time: a paused game earns no advertisement.
  timer += engine::Time::deltaTime();
  // The remainder is dropped, not carried over: at 40.02 the count restarts from 0, so the next
  // advertisement needs more than 40 further seconds of play.
  if (timer > InterstitialPeriod) {
    ChannelSdk::Sdk().ShowInters();
    timer = 0;
  }
  if (engine::Input::GetKeyDown(ScreenshotKey)) GameplayUtils::PerformScreenshot(HDScreenshots ? 2 : 1);
  // The editor's pause has no counterpart outside an editor.
  if (engine::Input::GetKeyDown(PauseKey)) engine::log::Info("UIGame: the editor pause key has no effect here");
}

void UIGame::Pause(bool /*isFromRewardBtn*/) {
  HudEvents::RaisePausePanelOpen();
  GameplayUtils::PauseGame();
}

void UIGame::Resume() { GameplayUtils::ResumeGame(); }

// Switches only the view; stopping and restarting the game is left to Pause and Resume.
void UIGame::OpenPausePanel() {
  if (engine::SceneObject* b = PauseButton.Get()) b->SetActive(false);
  if (MenuPanelManager* m = PanelManager.Get()) m->OpenPanel(PausePanel.Get());
}

void UIGame::ClosePausePanel() {
  // The reverse order of OpenPausePanel: the pause button comes back only after the game panel has
  // been asked for.
  if (MenuPanelManager* m = PanelManager.Get()) m->OpenPanel(GamePanel.Get());
  if (engine::SceneObject* b = PauseButton.Get()) b->SetActive(true);
}

void UIGame::Complete(bool won, int starsCount) {
  // The first result stands: a Loose after a Win neither changes the panel nor touches the
  // records.
  if (isCompleted) return;
  isCompleted = true;
  // Nothing here resumes the game after the result; the next HUD's Awake releases the pause along
  // with the others.
  GameplayUtils::PauseGame();
  engine::ui::PanelAnimator* panel = won ? WinPanel.Get() : LoosePanel.Get();
  // A missing manager is only logged: the sound and, for a win, the record still follow.
  if (MenuPanelManager* m = PanelManager.Get())
    m->OpenPanel(panel);
  else
    engine::log::Error("UIGame: no PanelManager set; the {} panel cannot open", won ? "win" : "lose");
  // The panel may be null or have no audio source; PlayAudio then does nothing.
  PlayAudio(panel);
  if (won) {
    // The level select's records: the level chosen there (1 when the game
    // started without it) keeps its best stars and opens the next one.
    LevelsProfile::RecordWin(MApplication::CurrentLevel(), starsCount);
    if (panel)
      if (auto* stars = panel->gameObject()->GetComponentInChildren<WinnerStarsController>(true))
        stars->SetStarts(starsCount);
    engine::log::Info("UIGame: level {} won with {} stars", MApplication::CurrentLevel(), starsCount);
  }
}

void UIGame::SetProgress(float v) {
  if (engine::ui::Slider* s = ProgeressBar.Get()) s->SetValue(v);
}

void UIGame::SetHP(float v) {
  if (engine::ui::Slider* s = HpBar.Get()) s->SetValue(v);
}

// Rounds to tenths once and then splits the whole number, so carries reach the seconds and
// minutes: 59.96 becomes 600 tenths and shows 01:00.0, where rounding the parts separately could
// show ten tenths. 75.34 becomes 753 tenths and shows 01:15.3.
void UIGame::SetTime(double seconds) {
  engine::ui::Text* t = Timer.Get();
  if (!t) return;
  // A countdown that overshoots shows 00:00.0, and the remainders below stay non-negative.
  if (seconds < 0) seconds = 0;
  const long tenths = std::lround(seconds * 10);
  // Each part is cut to its own range, which bounds the text to seven characters and fits the
  // buffer; minutes start again from 0 at one hour.
  const long minutes = (tenths / 600) % 60, secs = (tenths / 10) % 60, tenth = tenths % 10;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld.%ld", minutes, secs, tenth);
  t->text = buf;
}

void UIGame::SetScore(int score) {
  if (engine::ui::Text* t = Score.Get()) t->text = std::to_string(score);
}

void UIGame::ExitInMenu() {
  UniversalYesNoPanel* dialog = UniversalYesNoPanel::Instance();
  // Without a dialog the player stays in the game rather than leave unasked.
  if (!dialog) {
    engine::log::Error("UIGame: no UniversalYesNoPanel in the scene to confirm leaving for the menu");
    return;
  }
  // The answer comes later, when this HUD may be gone. The callback therefore holds a reference
  // and checks it instead of capturing a bare this.
  engine::Ref<UIGame> self(this);
  dialog->DisplayOffer(
      std::string(ExitHeader), ExitMessage,
      [self] {
        if (UIGame* hud = self.Get()) hud->ExitToMenuNow();
      },
      nullptr, false);
}

void UIGame::ExitToMenuNow() {
  // Raised first, while the objects of this scene are still there for the listeners to put away.
  ExitToMenu::Raise();
  // Only a weapon on trial is taken off here, and only if an event bus exists.
  if (ChannelTool::IsTryWeapon)
    if (EventManager* bus = EventManager::Existing()) bus->DispatchClientEvent(ClientEventType::UnEquipWeapon2, {});
  // The channel's exit advert needs the moment; the frame stalls for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  engine::log::Info("返回主页");
  // A build without the menu scene stays in the game rather than stop.
  if (!engine::SceneManager::Exists(MenuScene)) {
    engine::log::Error("UIGame: there is no scene \"{}\" to go back to", MenuScene);
    return;
  }
  engine::SceneManager::LoadScene(MenuScene);
}

}  // namespace Game::UI
