#pragma once
// The aiming pad: a knob that follows the finger and drags its ring behind it.
// While held it writes a pair of virtual axes once a frame: the finger's motion
// (by pad style) or, while the finger rests, the knob's offset from the ring
// past a dead zone, as a stick would.
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/PointerEvents.h"
#include "ui/WidgetAxes.h"

namespace engine::ui {
class RectTransform;
}

// How a pad turns the finger into a value: its motion since the last frame as a
// unit vector (Swipe) or as a share of the larger screen side (Look), or its
// offset from where it went down as a unit vector (Absolute, Relative).
enum class ControlStyle { Absolute = 0, Relative = 1, Swipe = 2, Look = 3 };

class JoyPad : public engine::Behaviour,
               public engine::ui::IPointerDownHandler,
               public engine::ui::IPointerUpHandler,
               public engine::ui::IInitializePotentialDragHandler,
               public engine::ui::IDragHandler {
 public:
  int MovementRange = 100;
  engine::Ref<engine::SceneObject> Thumb, Base;
  AxisOption AxesToUse = AxisOption::Both;
  std::string HorizontalAxisName = "Horizontal";
  std::string VerticalAxisName = "Vertical";
  ControlStyle PadControlStyle = ControlStyle::Swipe;
  bool UseJoy = true;
  bool UsePad = true;
  float JoySensitivity = 1;
  // The dead zone's share of MovementRange, from 0 up to (not including) 1.
  float JoySensitivityLimit = 0;
  float Multipler = 1;

  // Run-time state. A pad is held while it has a pointer: the mouse is pointer
  // -1, the same number `id` reads when free.
  bool dragging = false;
  int id = -1;
  engine::Vector3 onDownPosition{0, 0, 0}, previousTouchPos{0, 0, 0}, pointerDelta{0, 0, 0};
  float maxScreenSide = 0;

  // sign(s) x clamp(|s| - L x M, 0, (1 - L) x M) / (1 - L): deflections inside
  // the dead zone give 0, the rest is stretched back over 0..M.
  static float ClampTwoSided(float subject, float maximum, float limit);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData& data) override;
  void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override;
  void OnDrag(engine::ui::PointerEventData& data) override;
  void OnPointerUp(engine::ui::PointerEventData& data) override;
  void OnApplicationFocus(bool focused);

  void ResetJoyPad();
  void ResetJoypadPosition();
  // The first-frame step: a pad never pressed measures from its knob.
  void InitDownPosition();
  bool held() const { return held_; }

 private:
  void TakeParts();
  engine::Vector2 StickValue(engine::Vector2 deflection) const;

  engine::Ref<engine::ui::RectTransform> thumbRect_, baseRect_;
  engine::Vector2 thumbStartPosition{0, 0}, baseStartPosition{0, 0};
  WidgetAxes axes_;
  bool held_ = false;
  engine::Vector2 pointerPosition_{0, 0};
};
