#include "ui/Wheel.h"

#include <cmath>

#include "engine/math/Math.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/WidgetAxes.h"

using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

ENGINE_REFLECT(Wheel, engine::Behaviour) {
  t.Field("MovementRange", &Wheel::MovementRange);
  t.Field("WheelImage", &Wheel::WheelImage);
  widget_fields::Positive(t, "MaxMinRotationAngle", &Wheel::MaxMinRotationAngle);
  t.Field("WheelMoveSmoothness", &Wheel::WheelMoveSmoothness);
  t.Field("horizontalAxisName", &Wheel::horizontalAxisName);
  t.Method("OnApplicationFocus", &Wheel::OnApplicationFocus);
}

void Wheel::TakeParts() {
  if (!ownRect_) {
    ownRect_ = GetComponent<RectTransform>();
    if (ownRect_) ownStartAnchored_ = ownRect_->anchoredPosition;
  }
  if (!wheelRect_ && WheelImage) {
    wheelRect_ = WheelImage->GetComponent<RectTransform>();
    if (wheelRect_) wheelStartAnchored_ = wheelRect_->anchoredPosition;
  }
}

void Wheel::Start() { MeasureRest(); }

void Wheel::MeasureRest() {
  TakeParts();
  if (!WheelImage) return;
  const engine::Transform* picture = WheelImage->transform();
  _startPos = Vector2(picture->position());
  // Screen units: the picture's rect is in its own units, scaled by the canvas.
  const float height = wheelRect_ ? wheelRect_->rect().height : 0.f;
  _wheelRadius = height * 0.5f * std::fabs(picture->lossyScale().y);
}

void Wheel::OnEnable() {
  TakeParts();
  axis_ = std::make_shared<engine::CrossPlatformInput::VirtualAxis>(horizontalAxisName);
  engine::CrossPlatformInput::RegisterVirtualAxis(axis_);
  _isSteering = false;
}

void Wheel::OnDisable() {
  Release();
  engine::CrossPlatformInput::UnRegisterVirtualAxis(horizontalAxisName);
  axis_.reset();
}

void Wheel::WriteAxis() {
  if (axis_) axis_->Update(_currWheelAngle / MaxMinRotationAngle);
}

void Wheel::OnInitializePotentialDrag(engine::ui::PointerEventData& data) { data.useDragThreshold = false; }

void Wheel::OnPointerDown(engine::ui::PointerEventData& data) {
  // Between presses the picture rests where the layout put it: measured now, a
  // panel opened this frame or a resized screen still finds the right centre.
  if (!_isSteering) MeasureRest();
  const Vector2 d = engine::math::Normalize(data.position - _startPos);
  // The finger rests on the rim.
  _tempWheelPos = data.position - d * _wheelRadius;
  if (WheelImage) WheelImage->transform()->SetPosition(Vector3(_tempWheelPos, WheelImage->transform()->position().z));
  firstDrag_ = true;
  OnDrag(data);
}

void Wheel::OnDrag(engine::ui::PointerEventData& data) {
  const Vector2 toTouch = data.position - _tempWheelPos;
  // A finger on the centre has no direction: atan(0 / 0) would make the angle NaN for good.
  if (engine::math::Magnitude(toTouch) < MinStep) return;
  const Vector2 v = engine::math::Normalize(toTouch);
  const float b = std::atan(v.y / v.x) * engine::math::Rad2Deg;
  if (firstDrag_) {
    firstDrag_ = false;
    _isSteering = true;
    _angleOld = _angleNew = b;
  }
  _angleOld = _angleNew;
  _angleNew = b;
  const float change = b - _angleOld;
  // Past the vertical the arctangent jumps by 180: that step turns nothing.
  if (std::fabs(change) <= 90) _currWheelAngle += change;
  _currWheelAngle = engine::math::Clamp(_currWheelAngle, -MaxMinRotationAngle, MaxMinRotationAngle);
  WriteAxis();
}

void Wheel::FixedUpdate() {
  if (!_isSteering && _currWheelAngle != 0) {
    _currWheelAngle = engine::math::Lerp(_currWheelAngle, 0.f, engine::Time::fixedDeltaTime() * WheelMoveSmoothness);
    WriteAxis();
  }
  if (WheelImage) WheelImage->transform()->SetLocalRotation(engine::math::AngleAxis(_currWheelAngle, Vector3(0, 0, 1)));
}

void Wheel::Release() {
  _isSteering = false;
  firstDrag_ = true;
  if (ownRect_) ownRect_->SetAnchoredPosition(ownStartAnchored_);
  if (wheelRect_) wheelRect_->SetAnchoredPosition(wheelStartAnchored_);
}

void Wheel::OnPointerUp(engine::ui::PointerEventData&) { Release(); }
void Wheel::OnApplicationFocus(bool) { Release(); }
