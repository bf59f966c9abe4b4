#pragma once
// The main menu's controller: the launch counter, the new game and quitting,
// each confirmed through the yes/no dialog. Beside it the menu's pre-set, which
// lets a game left while paused run again in the menu.
#include <functional>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

namespace engine::ui {
class PanelAnimator;
}
class MenuPanelManager;
class LoadSceneController;

class UIMenu : public engine::Behaviour {
 public:
  static constexpr const char* LaunchCountKey = "appLaunchCount";
  static constexpr const char* NewGameHeader = "新游戏";
  static constexpr const char* NewGameMessage = "是否开始新的游戏? 所有进度都将丢失.";
  static constexpr const char* QuitMessage = "Are you sure you want to quit?";

  // Without a SceneController, what starts loading the game scene (tests watch
  // it); unset too, the game scene is loaded at the end of the frame.
  static inline std::function<void()> LoadGameScene;

  engine::Ref<engine::SceneObject> ObjClearPrefs;
  int appLaunchCount = 0;
  engine::Ref<MenuPanelManager> PanelManager;
  engine::Ref<LoadSceneController> SceneController;
  engine::Ref<engine::ui::PanelAnimator> LoadingPanel;
  engine::Ref<engine::SceneObject> Background1;

  void Awake() override;
  void Start() override;

  void StartNewGame();
  void CloseApplication();
  void showRateUs() {}
};

class MenuPreSetter : public engine::Behaviour {
 public:
  engine::Ref<MenuPanelManager> PanelManager;
  engine::Ref<engine::ui::PanelAnimator> LevelsPanel;

  void Awake() override;
};
