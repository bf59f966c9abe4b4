#pragma once
// The helicopter's controls: look pad and movement stick (the aiming pad takes
// over while firing), the gun's reload indicator, and a get-out button that
// shows 5 s after the panel opens.
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "ui/ControlPanel.h"

class JoyPad;
class Joystick;
class TouchPad;

namespace engine::ui {
class Image;
}

namespace Game::Vehicle {

class HelicopterControlPanel : public GlobalComponent::ControlPanel {
 public:
  static constexpr float GetOutDelay = 5;

  engine::Ref<::JoyPad> AimJoystick;
  engine::Ref<::TouchPad> RotatePad;
  engine::Ref<::Joystick> MoveJoystick;
  engine::Ref<engine::ui::Image> ReloadIndicator;
  engine::Ref<engine::SceneObject> GetOutButton;

  // Throws when no helicopter panel has been created.
  static HelicopterControlPanel& Instance();
  void Awake() override;
  void OnDestroy() override;
  void OnOpen() override;
  void OnClose() override;
  void DefferedGetOutButtonActivate();
};

}  // namespace Game::Vehicle
