#pragma once
// A panel made of alternative child panels, one shown at a time: the hero's
// panel, whose child 0 holds the on-foot controls and child 1 the flying ones.
#include <vector>

#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "ui/ControlPanel.h"

namespace Game::GlobalComponent {

class SubPanelsController : public ControlPanel {
 public:
  std::vector<engine::Ref<engine::SceneObject>> ControlPanels;
  int IndexForFirstPanel = 0;
  int currentPanelIndex = 0;

  // Reopening the controller's own kind does not reopen a child: only the index decides.
  using ControlPanel::OnOpen;
  void OnOpen(::Game::GlobalComponent::ControlsType) {}
  // Shows child `index`: the current child goes first (deactivated, closed),
  // then the new one is activated and opened. The current index or one past
  // the children does nothing.
  void OnOpen(int index);
  // OnOpen or OnClose of the panel on that object, if it has one.
  static void CheckControlPanel(engine::SceneObject* panel, bool open);
};

}  // namespace Game::GlobalComponent
