/*
 * Turns a pointer's drag over the pad into values for a pair of virtual axes. The pointer events
 * only record the position and the held state; Update does the arithmetic, so several drags within
 * one frame count as one move to the last position. The axes are registered on enabling, and
 * letting go, a focus change or disabling writes zero to them.
 */
#include "ui/TouchPad.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/math/Math.h"
#include "engine/reflect/Registry.h"

using engine::Vector2;
using engine::Vector3;

ENGINE_REFLECT(TouchPad, engine::Behaviour) {
  t.Field("AxesToUse", &TouchPad::AxesToUse);
  t.Field("Sensitivity", &TouchPad::Sensitivity);
  t.Field("ControlType", &TouchPad::ControlType);
  t.Field("HorizontalAxisName", &TouchPad::HorizontalAxisName);
  t.Field("VerticalAxisName", &TouchPad::VerticalAxisName);
  t.Method("OnApplicationFocus", &TouchPad::OnApplicationFocus);
}

void TouchPad::OnEnable() {
  axes_.Register(AxesToUse, HorizontalAxisName, VerticalAxisName);
  maxScreenSide =
      static_cast<float>(std::max(engine::app::Application::ScreenWidth(), engine::app::Application::ScreenHeight()));
}

void TouchPad::OnDisable() {
  // Release comes first because it writes the zero through axes_, which must still be registered
  // then.
  Release();
  axes_.Unregister();
}

// Without a threshold the first small movements of a finger count as a drag too.
void TouchPad::OnInitializePotentialDrag(engine::ui::PointerEventData& data) { data.useDragThreshold = false; }

void TouchPad::OnPointerDown(engine::ui::PointerEventData& data) {
  dragging = true;
  held_ = true;
  pointerPosition_ = data.position;
  lastInput = Vector3(data.position, 0);
  // Both points start at the touch, so the first difference is 0 and the camera does not jump by
  // the distance from the previous touch.
  if (ControlType != ControlStyle::Absolute) {
    onDownPosition = lastInput;
    previousTouchPos = lastInput;
  }
}

void TouchPad::OnDrag(engine::ui::PointerEventData& data) {
  if (held_) pointerPosition_ = data.position;
}

void TouchPad::Release() {
  held_ = false;
  dragging = false;
  axes_.Write({0, 0});
}

void TouchPad::OnPointerUp(engine::ui::PointerEventData&) { Release(); }
void TouchPad::OnApplicationFocus(bool) { Release(); }

void TouchPad::Update() {
  if (!dragging) return;
  if (held_) lastInput = Vector3(pointerPosition_, 0);
  const Vector2 in(lastInput), previous(previousTouchPos);
  Vector2 value(0, 0);
  switch (ControlType) {
    case ControlStyle::Swipe:
      // Normalizing drops the speed: only the direction of the move counts.
      value = engine::math::Normalize(in - previous);
      onDownPosition = previousTouchPos;
      break;
    case ControlStyle::Look:
      // A move of 96 pixels on a 1920 pixel side gives 0.05, before Sensitivity.
      value = maxScreenSide > 0 ? (in - previous) / maxScreenSide : Vector2(0, 0);
      onDownPosition = previousTouchPos;
      break;
    case ControlStyle::Absolute:
    case ControlStyle::Relative:
      value = engine::math::Normalize(in - Vector2(onDownPosition));
      break;
  }
  pointerDelta = Vector3(value, 0);
  // Set after the switch, since it is the start point of the next frame's difference.
  previousTouchPos = lastInput;
  axes_.Write(value * Sensitivity);
}
