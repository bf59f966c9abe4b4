/*
 * Shared touch handling for the on-screen controls. A control detects nothing until Init has
 * handed it the processor whose fingers it reads. DetectTouches then picks one finger slot by
 * where it went down and keeps it in TouchIndex until no finger is active. OnTouchDown and
 * OnTouchUp switch the configured input group through the input manager, and the registrations at
 * the end name the enums and settings for reflection.
 */
#include "devtools/BaseControl.h"

#include "engine/app/Application.h"
#include "engine/json/Serializer.h"
#include "engine/reflect/Registry.h"
#include "ui/InputManager.h"

namespace devtools {

// Keeps a pointer, not a copy, so the processor must outlive the control's use of it.
void BaseControl::Init(TouchProcessor& processor) { touchProcessor_ = &processor; }

void BaseControl::DetectTouches() {
  if (!touchProcessor_) return;
  if (touchProcessor_->GetActiveTouchCount() == 0) {
    TouchIndex = -1;
    return;
  }
  // A claimed slot is kept while any finger is still active, even if its own has lifted.
  if (TouchIndex != -1) return;
  const float half = static_cast<float>(engine::app::Application::ScreenWidth()) / 2;
  for (int i = 0; i < touchProcessor_->GetTouchCount(); ++i) {
    const SimTouch& t = touchProcessor_->GetTouch(i);
    if (t.Status == TouchStatus::Invalid) continue;
    // The start position decides, so a finger that slides across the middle keeps its side. On a
    // screen 1000 pixels wide a start at x 499 is Left and one at 500 is Right.
    const bool onSide = Side == ControlSide::Arbitrary || (Side == ControlSide::Left && t.StartPosition.x < half) ||
                        (Side == ControlSide::Right && t.StartPosition.x >= half);
    if (onSide) {
      TouchIndex = i;
      return;
    }
  }
}

void BaseControl::OnTouchDown() {
  if (DisableInputGroup != Game::Character::Input::InputGroup::None)
    Game::Character::Input::InputManager::Instance().EnableInputGroup(DisableInputGroup, false);
}

void BaseControl::OnTouchUp() {
  if (DisableInputGroup != Game::Character::Input::InputGroup::None)
    Game::Character::Input::InputManager::Instance().EnableInputGroup(DisableInputGroup, true);
}

}  // namespace devtools

using devtools::BaseControl;
ENGINE_ENUM(devtools::ControlSide, {"Left", devtools::ControlSide::Left}, {"Right", devtools::ControlSide::Right},
            {"Arbitrary", devtools::ControlSide::Arbitrary});
ENGINE_JSON_ENUM(devtools::ControlSide, "MobileControls.ControlSide",
                 engine::reflect::EnumNames<devtools::ControlSide>::names);
ENGINE_ENUM(Game::Character::Input::InputGroup, {"CameraMove", Game::Character::Input::InputGroup::CameraMove},
            {"Character", Game::Character::Input::InputGroup::Character},
            {"All", Game::Character::Input::InputGroup::All}, {"None", Game::Character::Input::InputGroup::None});
ENGINE_JSON_ENUM(Game::Character::Input::InputGroup, "Game.Character.Input.InputGroup",
                 engine::reflect::EnumNames<Game::Character::Input::InputGroup>::names);
// Settings only: running state such as TouchIndex, Active and OperationTimer is not registered.
ENGINE_REFLECT_AS(BaseControl, engine::Behaviour, "MobileControls.BaseControl") {
  t.Field("Position", &BaseControl::Position);
  t.Field("Size", &BaseControl::Size);
  t.Field("PreserveTextureRatio", &BaseControl::PreserveTextureRatio);
  t.Field("Side", &BaseControl::Side);
  t.Field("DisableInputGroup", &BaseControl::DisableInputGroup);
  t.Field("InputKey0", &BaseControl::InputKey0);
  t.Field("InputKey1", &BaseControl::InputKey1);
  t.Field("HideGUI", &BaseControl::HideGUI);
  t.Field("Priority", &BaseControl::Priority);
}
