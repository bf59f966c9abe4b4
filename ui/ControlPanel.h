#pragma once
// A set of touch controls on the HUD, one per controlled kind (the hero on foot
// or flying, each vehicle kind). A panel switches its own widgets on when it
// opens and off when it closes, so the virtual axes of closed panels do not exist.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "ui/ControlsType.h"

namespace engine::ui {
class PanelAnimator;
}

namespace Game::GlobalComponent {

class ControlPanel : public engine::Behaviour {
 public:
  ::Game::GlobalComponent::ControlsType ControlsType = ::Game::GlobalComponent::ControlsType::None;

  virtual void OnOpen() {}
  virtual void OnClose() {}
  ::Game::GlobalComponent::ControlsType GetPanelType() const { return ControlsType; }
  // The animator of this object that the panel switcher drives.
  engine::ui::PanelAnimator* GetPanelAnimator();

 private:
  engine::Ref<engine::ui::PanelAnimator> panelAnimator_;
};

// A panel that lives inside a sub-panel controller: not registered by key.
class SubPanel : public ControlPanel {};

}  // namespace Game::GlobalComponent
