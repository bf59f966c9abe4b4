#pragma once
// Keeps exactly one animated panel of a group open: the main menu's pages, the
// HUD's win, lose, pause, death, dialogue and game-mode panels. A panel is a
// scene object with a panel animator ("Open") that is active only while shown.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

namespace engine::ui {
class PanelAnimator;
}

class MenuPanelManager : public engine::Behaviour {
 public:
  static constexpr const char* AnimKey = "Open";

  engine::Ref<engine::SceneObject> ObjAchievementsBtn;
  engine::Ref<engine::ui::PanelAnimator> FirstOpen;

  void Start() override;

  void OpenPanel(engine::ui::PanelAnimator* panelAnimator);
  void CloseCurrentPanel();
  // Shows the panel, or goes back to FirstOpen when it is the open one.
  void SwitchPanel(engine::ui::PanelAnimator* switchPanel);
  engine::ui::PanelAnimator* GetCurrentPanel() const { return _currentPanelAnimator.Get(); }
  // The new game: progress is deleted, the system settings stay.
  void ResetSaves();
  void ExitApplication();

 private:
  void CloseOpenPanel();
  void ShowPanel(engine::ui::PanelAnimator* panel);
  void PlayClick();
  engine::Ref<engine::ui::PanelAnimator> _currentPanelAnimator;
};
