#pragma once
// The hero's control sets: on foot and flying. Each opens with the aiming pad
// off and the look pad and movement stick on (the look switcher swaps the two
// pads while the fire button is held), and closes with all three off.
#include "engine/object/Object.h"
#include "ui/ControlPanel.h"

class JoyPad;
class Joystick;
class TouchPad;

namespace Game::GlobalComponent {

// The widgets of a hero panel and what opening and closing does to them.
struct CharacterWidgets {
  engine::Ref<::JoyPad> AimJoystick;
  engine::Ref<::TouchPad> RotatePad;
  engine::Ref<::Joystick> MoveJoystick;

  void Open();
  void Close();
};

class CharacterControlPanel : public ControlPanel {
 public:
  engine::Ref<::JoyPad> AimJoystick;
  engine::Ref<::TouchPad> RotatePad;
  engine::Ref<::Joystick> MoveJoystick;

  void OnOpen() override { Widgets().Open(); }
  void OnClose() override { Widgets().Close(); }

 private:
  CharacterWidgets Widgets() const { return {AimJoystick, RotatePad, MoveJoystick}; }
};

// The flying hero's panel: the same widgets, its own kind of panel in the data.
class CharacterFlyControlPanel : public CharacterControlPanel {};

}  // namespace Game::GlobalComponent

namespace Game {

// A child of the hero's sub-panel controller.
class SubCharacterPanel : public GlobalComponent::SubPanel {
 public:
  engine::Ref<::JoyPad> AimJoystick;
  engine::Ref<::TouchPad> RotatePad;
  engine::Ref<::Joystick> MoveJoystick;

  void OnOpen() override { Widgets().Open(); }
  void OnClose() override { Widgets().Close(); }

 private:
  GlobalComponent::CharacterWidgets Widgets() const { return {AimJoystick, RotatePad, MoveJoystick}; }
};

}  // namespace Game
