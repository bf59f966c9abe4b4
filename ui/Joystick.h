#pragma once
// The movement stick: a knob (Thumb) in a ring (Base) that writes a pair of
// virtual axes while it is enabled. A floating stick jumps to where the finger
// lands and outputs 0 until the finger moves; a static one reacts from the
// first touch. The output is the knob's offset clamped to a square, so a
// diagonal can give 1 on both axes, while the knob stays on the ring.
#include <string>

#include "engine/math/AnimationCurve.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/PointerEvents.h"
#include "ui/WidgetAxes.h"

namespace engine::ui {
class RectTransform;
}

class Joystick : public engine::Behaviour,
                 public engine::ui::IPointerDownHandler,
                 public engine::ui::IPointerUpHandler,
                 public engine::ui::IInitializePotentialDragHandler,
                 public engine::ui::IDragHandler,
                 public engine::ui::IEndDragHandler {
 public:
  int MovementRange = 100;
  engine::Ref<engine::SceneObject> Thumb, Base;
  bool StaticPosition = false;
  engine::AnimationCurve InputModefaer = engine::AnimationCurve::Linear(0, 0, 1, 1);
  AxisOption axesToUse = AxisOption::Both;
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";
  bool DebugLog = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(engine::ui::PointerEventData& data) override;
  void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override;
  void OnDrag(engine::ui::PointerEventData& data) override;
  void OnPointerUp(engine::ui::PointerEventData& data) override;
  void OnEndDrag(engine::ui::PointerEventData& data) override;
  void OnApplicationFocus(bool focused);

  // The last value written (after the curve), for the HUD and tests.
  engine::Vector2 value() const { return value_; }

 private:
  void TakeParts();
  void ResetPositions();
  void UpdateVirtualAxes(engine::Vector2 output);
  void Release();

  engine::Ref<engine::ui::RectTransform> thumbRect_, baseRect_;
  engine::Vector2 thumbStartPosition{0, 0}, baseStartPosition{0, 0};
  WidgetAxes axes_;
  engine::Vector2 value_{0, 0};
};
