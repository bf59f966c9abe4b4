#pragma once
// The base of the camera kit's immediate-mode touch controls. Controls live
// on the MobileControls object, are placed in fractions of the screen (origin
// top left) and switch one slot group of the input hub off while they are held.
#include "devtools/TouchProcessor.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "ui/InputTypes.h"

#include <string>

namespace devtools {

enum class ControlType : int { None = 0, Stick = 1, CameraPanel = 2, Button = 3, Zoom = 4, Rotate = 5, Pan = 6 };
enum class ControlSide : int { Left = 0, Right = 1, Arbitrary = 2 };

class BaseControl : public engine::Behaviour {
 public:
  engine::Vector2 Position{0, 0};
  engine::Vector2 Size{0.1f, 0.1f};
  bool PreserveTextureRatio = true;
  ControlSide Side = ControlSide::Left;
  Game::Character::Input::InputGroup DisableInputGroup = Game::Character::Input::InputGroup::None;
  int TouchIndex = -1;
  int TouchIndexAux = -1;
  std::string InputKey0, InputKey1;
  bool HideGUI = false;
  int Priority = 1;
  float OperationTimer = 0;
  bool Active = false;
  bool Operating = false;
  int Operations = 0;

  virtual ControlType Type() const = 0;
  virtual void Init(TouchProcessor& processor);
  virtual void GameUpdate() {}
  virtual engine::Vector2 GetInputAxis() const { return {0, 0}; }
  // Claims the first valid touch that started on the control's side.
  virtual void DetectTouches();
  // Switch the hub's slot group off while held and on again when released.
  virtual void OnTouchDown();
  virtual void OnTouchUp();

 protected:
  TouchProcessor* touchProcessor_ = nullptr;
};

}  // namespace devtools
