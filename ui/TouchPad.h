#pragma once
// The camera look pad: an area that writes a pair of virtual axes once a frame
// while a finger is on it. In Look style a finger at rest gives 0, so the
// camera turns only while the finger moves, by the distance moved as a share
// of the larger screen side.
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/ui/PointerEvents.h"
#include "ui/JoyPad.h"
#include "ui/WidgetAxes.h"

class TouchPad : public engine::Behaviour,
                 public engine::ui::IPointerDownHandler,
                 public engine::ui::IPointerUpHandler,
                 public engine::ui::IInitializePotentialDragHandler,
                 public engine::ui::IDragHandler {
 public:
  AxisOption AxesToUse = AxisOption::Both;
  float Sensitivity = 1;
  ControlStyle ControlType = ControlStyle::Look;
  std::string HorizontalAxisName = "Horizontal";
  std::string VerticalAxisName = "Vertical";

  // Run-time state; held while it has a pointer (the mouse is pointer -1).
  bool dragging = false;
  engine::Vector3 onDownPosition{0, 0, 0}, previousTouchPos{0, 0, 0}, pointerDelta{0, 0, 0}, lastInput{0, 0, 0};
  float maxScreenSide = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData& data) override;
  void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override;
  void OnDrag(engine::ui::PointerEventData& data) override;
  void OnPointerUp(engine::ui::PointerEventData& data) override;
  // A focus loss mid-turn would leave the camera turning: the pad lets go.
  void OnApplicationFocus(bool focused);
  bool held() const { return held_; }

 private:
  void Release();

  WidgetAxes axes_;
  bool held_ = false;
  engine::Vector2 pointerPosition_{0, 0};
};
