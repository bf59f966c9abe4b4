#pragma once
// The game scene's HUD root: pausing and resuming play, the timed interstitial,
// the end of a level through the win or lose panel, and the way back to the
// menu behind a yes/no confirmation. Beside it the developer keys (screenshot,
// editor pause) and the frame-time overlay, off in play.
#include <string>

#include "engine/input/KeyCode.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

namespace engine::ui {
class PanelAnimator;
class Text;
class Slider;
}  // namespace engine::ui
class MenuPanelManager;

namespace Game::UI {

class UIGame : public engine::Behaviour {
 public:
  static constexpr float InterstitialPeriod = 40;
  static constexpr const char* ExitHeader = "退出游戏";
  static constexpr const char* ExitMessage = "你确定吗?";
  static constexpr const char* MenuScene = "Menu";

  static inline bool isCompleted = false;
  static bool IsCompleted() { return isCompleted; }
  // The HUD of the current scene, or null.
  static UIGame* Instance();

  float timer = 0;
  engine::KeyCode ScreenshotKey = engine::KeyCode::Keypad0;
  engine::KeyCode PauseKey = engine::KeyCode::KeypadPeriod;
  bool HDScreenshots = false;
  // The developer's frame-time overlay; off in play.
  bool ShowFrameTime = false;

  engine::Ref<MenuPanelManager> PanelManager;
  engine::Ref<engine::ui::PanelAnimator> GamePanel, PausePanel, LoosePanel, WinPanel;
  engine::Ref<engine::SceneObject> achievmentUI;
  // Hidden while the pause panel shows, so one back-key press never pauses and
  // resumes at once.
  engine::Ref<engine::SceneObject> PauseButton;
  engine::Ref<engine::ui::Text> Timer, Score;
  engine::Ref<engine::ui::Slider> ProgeressBar, HpBar;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void Pause() { Pause(false); }
  void Pause(bool isFromRewardBtn);
  void Resume();
  // The pause button's and the resume button's panel switches.
  void OpenPausePanel();
  void ClosePausePanel();
  void Win() { Complete(true, 2); }
  void Loose() { Complete(false, 0); }
  void Complete(bool won, int starsCount);
  void SetProgress(float v);
  void SetHP(float v);
  // Seconds shown as "mm:ss.f".
  void SetTime(double seconds);
  void SetScore(int score);
  void ExitInMenu();
  // The confirmed exit: listeners put things away, then the menu loads.
  void ExitToMenuNow();
};

}  // namespace Game::UI
