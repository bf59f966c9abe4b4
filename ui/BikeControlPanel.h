#pragma once
// The two-wheelers' and the tank's controls: sticks and a pedal axis, and a
// get-out button that shows once the get-in animation has played.
#include <vector>

#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "ui/ControlPanel.h"

class Joystick;

namespace engine::ui {
class Image;
}

namespace Game::GlobalComponent {

class ControlButtonManager;

class BikeControlPanel : public ControlPanel {
 public:
  std::vector<engine::Ref<::Joystick>> Joysticks;
  engine::Ref<ControlButtonManager> ButtonManager;
  engine::Ref<engine::SceneObject> GetOutButton;
  float GetInAnimationLength = 0;

  void OnOpen() override;
  void OnClose() override;
  void DefferedGetOutButtonActivate();
};

class TankControlPanel : public BikeControlPanel {
 public:
  engine::Ref<engine::ui::Image> ReloadIndicator;

  // The open scene's tank panel, or null.
  static TankControlPanel* Instance();
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::GlobalComponent
