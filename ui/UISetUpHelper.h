#pragma once
// The HUD's upgrade panels, handed to the scene's upgrade manager when a
// character is set up. Editor data only.
#include <vector>

#include "engine/object/Behaviour.h"
#include "player/UpgradeManager.h"

class UISetUpHelper : public engine::Behaviour {
 public:
  std::vector<UpgradePanel> Panels;
};
