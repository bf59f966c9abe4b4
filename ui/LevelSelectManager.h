#pragma once
// The level select of the menu: one button per level showing its stars, level
// 1 open from the first use; a chosen level opens the loading panel and loads
// the game scene half a second later. Reached only through scene wiring.
#include <functional>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "ui/LevelsProfile.h"

namespace engine::ui {
class Button;
class PanelAnimator;
class Text;
}  // namespace engine::ui
class MenuPanelManager;

class LevelButtonController : public engine::Behaviour {
 public:
  using LevelSelected = std::function<void(int level)>;

  std::vector<engine::Ref<engine::SceneObject>> Stars;
  engine::Ref<engine::ui::Text> LevelText;
  engine::Ref<engine::ui::Button> Button;

  void Awake() override;
  void Init(LevelSelected levelSelected, const LevelInfo& levelInfo, int level);
  void SelectLevel();

  int level() const { return _level; }
  const LevelInfo& levelInfo() const { return _levelInfo; }

 private:
  LevelSelected _levelSelected;
  int _level = 0;
  LevelInfo _levelInfo;
};

class LevelSelectManager : public engine::Behaviour {
 public:
  static constexpr float LoadDelay = 0.5f;
  static constexpr const char* GameScene = "Game";
  // Without a scene to load (tests), what LoadLevel calls instead.
  static inline std::function<void()> LoadGameScene;

  engine::Ref<::MenuPanelManager> MenuPanelManager;
  engine::Ref<engine::ui::PanelAnimator> LoadingPanel;
  engine::Ref<engine::SceneObject> LevelButtonPrefab;
  int LevelsCount = 0;

  void Awake() override;
  void SelectLevel(int level);
  void LoadLevel();

  const std::vector<engine::Ref<LevelButtonController>>& buttons() const { return buttons_; }

 private:
  std::vector<engine::Ref<LevelButtonController>> buttons_;
};
