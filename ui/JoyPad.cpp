/*
 * Turns a held finger into a pair of virtual axes. The pointer handlers record the press and the
 * latest position; Update then places the knob and ring, derives the value and writes it. Enabling
 * takes the parts and registers the axes that all of this relies on. Since Update stops writing
 * once the press ends, release, focus change and disabling share one reset that sends the closing
 * zero.
 */
#include "ui/JoyPad.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/math/Math.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/RectTransform.h"

using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

ENGINE_ENUM(ControlStyle, {"Absolute", ControlStyle::Absolute}, {"Relative", ControlStyle::Relative},
            {"Swipe", ControlStyle::Swipe}, {"Look", ControlStyle::Look});

ENGINE_REFLECT(JoyPad, engine::Behaviour) {
  widget_fields::Positive(t, "MovementRange", &JoyPad::MovementRange);
  t.Field("Thumb", &JoyPad::Thumb);
  t.Field("Base", &JoyPad::Base);
  t.Field("AxesToUse", &JoyPad::AxesToUse);
  t.Field("HorizontalAxisName", &JoyPad::HorizontalAxisName);
  t.Field("VerticalAxisName", &JoyPad::VerticalAxisName);
  t.Field("PadControlStyle", &JoyPad::PadControlStyle);
  t.Field("UseJoy", &JoyPad::UseJoy);
  t.Field("UsePad", &JoyPad::UsePad);
  t.Field("JoySensitivity", &JoyPad::JoySensitivity);
  t.Field("JoySensitivityLimit", &JoyPad::JoySensitivityLimit);
  t.Field("Multipler", &JoyPad::Multipler);
  t.Method("ResetJoyPad", &JoyPad::ResetJoyPad);
  t.Method("ResetJoypadPosition", &JoyPad::ResetJoypadPosition);
  t.Method("OnApplicationFocus", &JoyPad::OnApplicationFocus);
}

float JoyPad::ClampTwoSided(float s, float m, float l) {
  // The guard keeps the division by 1 - l away from zero. With m = 100 and l = 0.2, s = 60 gives
  // (60 - 20) / 0.8 = 50 and s = 100 gives the full 100.
  if (!(l >= 0 && l < 1 && m > 0)) return 0;
  const float v = engine::math::Clamp(std::fabs(s) - l * m, 0.f, (1 - l) * m) / (1 - l);
  return s < 0 ? -v : v;
}

void JoyPad::TakeParts() {
  TakeWidgetPart(Thumb, thumbRect_, thumbStartPosition);
  TakeWidgetPart(Base, baseRect_, baseStartPosition);
}

void JoyPad::Awake() { TakeParts(); }

void JoyPad::InitDownPosition() {
  // A zero vector stands for "no down point yet", so one set before Start is kept.
  if (onDownPosition == Vector3(0, 0, 0) && Thumb) {
    onDownPosition = Thumb->transform()->position();
    previousTouchPos = onDownPosition;
  }
}

void JoyPad::Start() { InitDownPosition(); }

void JoyPad::OnEnable() {
  TakeParts();
  axes_.Register(AxesToUse, HorizontalAxisName, VerticalAxisName);
  maxScreenSide =
      static_cast<float>(std::max(engine::app::Application::ScreenWidth(), engine::app::Application::ScreenHeight()));
}

void JoyPad::OnDisable() {
  // The reset comes first because it writes zeros through axes that the next line unregisters.
  ResetJoyPad();
  axes_.Unregister();
}

void JoyPad::ResetJoyPad() {
  held_ = false;
  dragging = false;
  id = -1;
  if (thumbRect_) thumbRect_->SetAnchoredPosition(thumbStartPosition);
  if (baseRect_) baseRect_->SetAnchoredPosition(baseStartPosition);
  // Update returns early once dragging is false, so the zero has to be written here or the last
  // value would be the final one sent.
  axes_.Write({0, 0});
}

void JoyPad::ResetJoypadPosition() {
  TakeParts();
  if (thumbRect_) thumbRect_->SetAnchoredPosition(thumbStartPosition);
}

// Gaining and losing focus both end the press.
void JoyPad::OnApplicationFocus(bool) { ResetJoyPad(); }

void JoyPad::OnInitializePotentialDrag(engine::ui::PointerEventData& data) { data.useDragThreshold = false; }

void JoyPad::OnPointerDown(engine::ui::PointerEventData& data) {
  held_ = true;
  id = data.pointerId;
  pointerPosition_ = data.position;
  // The look switcher hands the press over: the drags that follow come here.
  data.pointerDrag.Reset(gameObject());
  const Vector3 at(data.position, 0);
  if (Thumb) Thumb->transform()->SetPosition(at);
  if (Base) Base->transform()->SetPosition(at);
  dragging = true;
  // An Absolute pad keeps its earlier down point, so its value is measured from there and not from
  // this touch.
  if (PadControlStyle != ControlStyle::Absolute) {
    onDownPosition = at;
    previousTouchPos = at;
  }
}

void JoyPad::OnDrag(engine::ui::PointerEventData& data) {
  // Several drags within one frame collapse into the last position, which Update reads.
  if (held_) pointerPosition_ = data.position;
}

void JoyPad::OnPointerUp(engine::ui::PointerEventData&) { ResetJoyPad(); }

// The dead zone works on each axis by itself. At sensitivity 1, range 100 and limit 0.2, an offset
// of 60 gives 0.5.
Vector2 JoyPad::StickValue(Vector2 deflection) const {
  const float range = static_cast<float>(MovementRange);
  return Vector2(ClampTwoSided(deflection.x, range, JoySensitivityLimit),
                 ClampTwoSided(deflection.y, range, JoySensitivityLimit)) /
         range * JoySensitivity;
}

void JoyPad::Update() {
  if (!dragging || (!UseJoy && !UsePad) || !Thumb || !Base) return;
  const Vector3 input = held_ ? Vector3(pointerPosition_, 0) : onDownPosition;
  engine::Transform* thumb = Thumb->transform();
  engine::Transform* base = Base->transform();
  const Vector3 basePos = base->position();
  // An axis not in use takes the ring's coordinate, so it adds no deflection.
  thumb->SetPosition(Vector3(axes_.useX ? input.x : basePos.x, axes_.useY ? input.y : basePos.y, thumb->position().z));
  const Vector2 thumbLocal(thumb->localPosition());
  // Measured before the ring moves, so it can exceed the range: at 150 with range 100, StickValue
  // caps it at full and the ring then closes up by 50.
  const Vector2 deflection = thumbLocal - Vector2(base->localPosition());
  const float range = static_cast<float>(MovementRange);
  // The ring trails the knob by at most the range, and stays on the screen (the
  // pad's parent sits at the bottom-right corner, so its local x is negative).
  Vector2 baseLocal = thumbLocal + engine::math::ClampMagnitude(-deflection, range);
  // The screen in the ring's own units (a scaled canvas).
  const float scale = base->parent() ? std::fabs(base->parent()->lossyScale().x) : 1.f;
  const float toLocal = scale > 1e-6f ? 1.f / scale : 1.f;
  const float width = static_cast<float>(engine::app::Application::ScreenWidth()) * toLocal;
  const float height = static_cast<float>(engine::app::Application::ScreenHeight()) * toLocal;
  // The inner min keeps the lower bound at or below the upper one on a screen narrower than two
  // ranges, as std::clamp requires. A width of 960 and a range of 100 allow -860 to -100.
  baseLocal.x = std::clamp(baseLocal.x, std::min(-(width - range), -range), -range);
  baseLocal.y = std::clamp(baseLocal.y, range, std::max(height - range, range));
  base->SetLocalPosition(Vector3(baseLocal, base->localPosition().z));

  Vector2 value(0, 0);
  if (UsePad) {
    // Copied before the switch, because two styles overwrite onDownPosition.
    const Vector2 in(input), previous(previousTouchPos), down(onDownPosition);
    switch (PadControlStyle) {
      case ControlStyle::Swipe:
        onDownPosition = previousTouchPos;
        value = engine::math::Normalize(in - previous);
        break;
      case ControlStyle::Look:
        onDownPosition = previousTouchPos;
        value = maxScreenSide > 0 ? (in - previous) / maxScreenSide : Vector2(0, 0);
        break;
      case ControlStyle::Absolute:
      case ControlStyle::Relative:
        value = engine::math::Normalize(in - down);
        break;
    }
    pointerDelta = Vector3(value, 0);
    previousTouchPos = input;
  }
  // A resting finger gives exactly zero motion, and the knob's offset then takes over.
  if (UseJoy && (!UsePad || (value.x == 0 && value.y == 0))) value = StickValue(deflection);
  axes_.Write(value * Multipler);
}
