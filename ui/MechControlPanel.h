#pragma once
// The mech's controls, with side-turn buttons that only the big-foot kind shows.
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "ui/ControlPanel.h"

class JoyPad;
class Joystick;
class TouchPad;

namespace engine::ui {
class Image;
}

namespace Game::GlobalComponent {

class MechControlPanel : public ControlPanel {
 public:
  engine::Ref<::JoyPad> AimJoystick;
  engine::Ref<::TouchPad> RotatePad;
  engine::Ref<::Joystick> MoveJoystick;
  engine::Ref<engine::ui::Image> ReloadIndicator;
  engine::Ref<engine::SceneObject> GetOutButton;
  engine::Ref<engine::SceneObject> RotateRight, RotateLeft;
  bool isBigFoot = false;
  float GetInAnimationLength = 0;

  // Throws when no mech panel has been created.
  static MechControlPanel& Instance();
  void Awake() override;
  void OnDestroy() override;
  void OnOpen() override;
  void OnClose() override;
  void DefferedGetOutButtonActivate();
  void EnableToSideRotationButtons();
};

}  // namespace Game::GlobalComponent
