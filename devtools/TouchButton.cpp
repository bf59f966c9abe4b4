/*
 * Turns finger states into a button press, hold and release. GameUpdate refreshes the rect, looks
 * for a finger that has just landed inside and follows it by TouchIndex until it lifts, when
 * Release lets go of it. The field pressed holds the button's value, while State tells the phase
 * of the touch.
 */
#include "devtools/TouchButton.h"

#include "engine/app/Application.h"
#include "engine/reflect/Registry.h"

#include <glm/geometric.hpp>

namespace devtools {

void TouchButton::Init(TouchProcessor& processor) {
  BaseControl::Init(processor);
  UpdateRect();
}

void TouchButton::UpdateRect() {
  const float sw = static_cast<float>(engine::app::Application::ScreenWidth());
  const float sh = static_cast<float>(engine::app::Application::ScreenHeight());
  // Recomputed every frame, so a change of screen size is followed. Position.x 0.5 and Size.x 0.1
  // on 1000 pixels span 500 to 600.
  x_ = Position.x * sw, y_ = Position.y * sh, w_ = Size.x * sw, h_ = Size.y * sh;
}

bool TouchButton::Contains(const engine::Vector2& p) const {
  // Touches count up from the bottom, the rect down from the top.
  const float fromTop = static_cast<float>(engine::app::Application::ScreenHeight()) - p.y;
  // The edges count as inside. On a screen 1000 high, a touch at y 900 is 100 from the top.
  return p.x >= x_ && p.x <= x_ + w_ && fromTop >= y_ && fromTop <= y_ + h_;
}

void TouchButton::GameUpdate() {
  if (!touchProcessor_) return;
  UpdateRect();
  if (touchProcessor_->GetActiveTouchCount() == 0) {
    Release();
    return;
  }
  for (int i = 0; i < touchProcessor_->GetTouchCount(); ++i) {
    const SimTouch& t = touchProcessor_->GetTouch(i);
    // Only a finger that lands inside presses the button; one that slides in later does not.
    if (t.Status == TouchStatus::Start && Contains(t.Position)) {
      pressed = Toggle ? !pressed : true;
      OnTouchDown();
      State = ButtonState::Begin;
      TouchIndex = i;
      startTouch_ = t.Position;
    }
  }
  if (TouchIndex < 0) return;
  const SimTouch& t = touchProcessor_->GetTouch(TouchIndex);
  switch (t.Status) {
    case TouchStatus::Stationary:
    case TouchStatus::Moving:
      State = ButtonState::Pressed;
      DragCheck(t);
      break;
    case TouchStatus::End:
      State = ButtonState::End;
      DragCheck(t);
      // After a short press State stays End for this frame, so GetButtonUp can see it. Once no
      // finger is active, the next Release finds no tracked slot and sets None.
      Release();
      break;
    case TouchStatus::Invalid: Release(); break;
    case TouchStatus::Start: break;
  }
}

void TouchButton::Release() {
  // Taken before TouchIndex is cleared; it also keeps GetTouch from being asked for slot -1. With
  // HoldDrag off and a timeout of 0.3, a press of 0.5 seconds ends in None.
  const bool tracked = TouchIndex >= 0;
  // A long press without HoldDrag reports no End.
  if (!tracked || (!HoldDrag && touchProcessor_->GetTouch(TouchIndex).PressTime > HoldTimeout))
    State = ButtonState::None;
  TouchIndex = -1;
  if (!Toggle) {
    pressed = false;
    OnTouchUp();
  }
}

void TouchButton::DragCheck(const SimTouch& t) {
  // Measured from where the finger landed, so slow drift adds up; exactly 10 pixels still holds.
  if (InvalidateOnDrag && glm::distance(t.Position, startTouch_) > DragCancelDistance) {
    State = ButtonState::None;
    pressed = false;
  }
}

}  // namespace devtools

using devtools::BaseControl;
using devtools::TouchButton;
ENGINE_REFLECT_AS(TouchButton, BaseControl, "MobileControls.Button") {
  t.Field("Toggle", &TouchButton::Toggle);
  t.Field("HoldDrag", &TouchButton::HoldDrag);
  t.Field("InvalidateOnDrag", &TouchButton::InvalidateOnDrag);
  t.Field("HoldTimeout", &TouchButton::HoldTimeout);
}
