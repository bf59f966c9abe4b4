/*
 * Turns pointer events straight into axis values, with no per-frame step. A press or drag places
 * the knob, measures its offset from the ring and passes it through the response curve to the
 * axes. Whatever ends the gesture puts the parts back and writes zero, as no later update would do
 * so.
 */
#include "ui/Joystick.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/reflect/MathCodecs.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/RectTransform.h"

using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

ENGINE_REFLECT(Joystick, engine::Behaviour) {
  widget_fields::Positive(t, "MovementRange", &Joystick::MovementRange);
  t.Field("Thumb", &Joystick::Thumb);
  t.Field("Base", &Joystick::Base);
  t.Field("StaticPosition", &Joystick::StaticPosition);
  t.Field("InputModefaer", &Joystick::InputModefaer);
  t.Field("axesToUse", &Joystick::axesToUse);
  t.Field("horizontalAxisName", &Joystick::horizontalAxisName);
  t.Field("verticalAxisName", &Joystick::verticalAxisName);
  t.Field("DebugLog", &Joystick::DebugLog);
  t.Method("OnApplicationFocus", &Joystick::OnApplicationFocus);
}

void Joystick::TakeParts() {
  TakeWidgetPart(Thumb, thumbRect_, thumbStartPosition);
  TakeWidgetPart(Base, baseRect_, baseStartPosition);
}

void Joystick::Awake() { TakeParts(); }

void Joystick::OnEnable() {
  TakeParts();
  axes_.Register(axesToUse, horizontalAxisName, verticalAxisName);
  if (thumbRect_) thumbRect_->SetAnchoredPosition(thumbStartPosition);
}

void Joystick::OnDisable() {
  // Zero is written while the axes are still registered.
  UpdateVirtualAxes({0, 0});
  ResetPositions();
  axes_.Unregister();
}

void Joystick::ResetPositions() {
  if (thumbRect_) thumbRect_->SetAnchoredPosition(thumbStartPosition);
  if (baseRect_) baseRect_->SetAnchoredPosition(baseStartPosition);
}

void Joystick::OnInitializePotentialDrag(engine::ui::PointerEventData& data) {
  // The knob follows from the first pixel: a threshold would swallow small steering.
  data.useDragThreshold = false;
}

void Joystick::OnPointerDown(engine::ui::PointerEventData& data) {
  // A static ring stays put, so the touch already has an offset and is handled as a drag. A
  // floating stick brings both parts to the finger and writes nothing.
  if (StaticPosition) {
    OnDrag(data);
    return;
  }
  const Vector3 at(data.position, 0);
  if (Thumb) Thumb->transform()->SetPosition(at);
  if (Base) Base->transform()->SetPosition(at);
}

void Joystick::OnDrag(engine::ui::PointerEventData& data) {
  if (!Thumb || !Base) return;
  engine::Transform* thumb = Thumb->transform();
  const engine::Transform* base = Base->transform();
  const Vector3 basePos = base->position();
  // An axis not in use is pinned to the ring's coordinate and so yields 0. The local positions
  // below must be read after this move.
  thumb->SetPosition(
      Vector3(axes_.useX ? data.position.x : basePos.x, axes_.useY ? data.position.y : basePos.y, thumb->position().z));
  const Vector2 baseLocal(base->localPosition());
  const Vector2 deflection = Vector2(thumb->localPosition()) - baseLocal;
  const float range = static_cast<float>(MovementRange);
  // The output is limited per axis, the knob by its distance. With range 100, an offset of (150,
  // 100) gives (1, 1), while the knob is drawn at about (83, 55).
  const Vector2 output(engine::math::Clamp(deflection.x, -range, range),
                       engine::math::Clamp(deflection.y, -range, range));
  const Vector2 knob = baseLocal + engine::math::ClampMagnitude(deflection, range);
  thumb->SetLocalPosition(Vector3(knob, thumb->localPosition().z));
  UpdateVirtualAxes(output / range);
}

void Joystick::UpdateVirtualAxes(Vector2 output) {
  // The curve sees the magnitude and the sign is put back afterwards, so it needs shaping just for
  // 0 to 1 and acts alike both ways. An input of 0 stays 0 whatever the curve holds there.
  auto shape = [this](float c) {
    const float magnitude = InputModefaer.Evaluate(std::fabs(c));
    return c > 0 ? magnitude : (c < 0 ? -magnitude : 0.f);
  };
  const Vector2 in = output;
  value_ = Vector2(shape(output.x), shape(output.y));
  if (DebugLog) engine::log::Info("{:.3f}, {:.3f} -> {:.3f}, {:.3f}", in.x, in.y, value_.x, value_.y);
  axes_.Write(value_);
}

// Can run twice for one gesture, from pointer up and end of drag; the second run repeats the same
// rest state.
void Joystick::Release() {
  ResetPositions();
  UpdateVirtualAxes({0, 0});
}

void Joystick::OnPointerUp(engine::ui::PointerEventData&) { Release(); }
void Joystick::OnEndDrag(engine::ui::PointerEventData&) { Release(); }
void Joystick::OnApplicationFocus(bool) { Release(); }
