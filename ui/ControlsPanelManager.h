#pragma once
// Keeps exactly one touch-control panel open under the HUD's controls root
// ("UI/Canvas/Game/Controls"), switching them through the root's panel
// switcher, and lets each panel switch its own widgets as it opens and closes.
#include <map>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "ui/ControlPanel.h"
#include "ui/ControlsType.h"

class MenuPanelManager;

namespace Game::GlobalComponent {

class ControlsPanelManager : public engine::Behaviour {
 public:
  static constexpr const char* RootPath = "UI/Canvas/Game/Controls";

  // The registered manager, else the one on the controls root; null when the
  // scene has no control panels.
  static ControlsPanelManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  // Opens the panel of that kind. The open kind does nothing; a kind with no
  // panel is logged and the open panel stays.
  void SwitchPanel(ControlsType type);
  // SwitchPanel, then the child `subPanelIndex` when the open panel has children.
  void SwitchSubPanel(ControlsType type, int subPanelIndex);
  // The registered panel of that kind (after registering anew), or null.
  engine::Transform* GetControlPanel(ControlsType type);
  // The panel a switcher opens first, down nested switchers; a chain without a
  // panel is a data error.
  static ControlPanel* GetControlPanel(MenuPanelManager* switcher);
  // Rebuilds the registry from the root's children (inactive ones too); two
  // panels of one kind are a data error. Each kind the game switches to that
  // has no panel is logged.
  void SetUpPanels();

  ControlPanel* activePanel() const { return activePanel_.Get(); }

 private:
  engine::Ref<ControlPanel> activePanel_;
  std::map<ControlsType, engine::Ref<ControlPanel>> panels_;
  engine::Ref<MenuPanelManager> panelManager_;
};

}  // namespace Game::GlobalComponent
