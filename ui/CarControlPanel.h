#pragma once
// The car's controls: every stick and pad below the panel, inactive children
// included, is on while the panel is open, so their axes exist then.
#include "ui/ControlPanel.h"

namespace Game::GlobalComponent {

class CarControlPanel : public ControlPanel {
 public:
  void OnOpen() override { SetWidgets(true); }
  void OnClose() override { SetWidgets(false); }

 private:
  void SetWidgets(bool on);
};

}  // namespace Game::GlobalComponent
