#pragma once
// The camera kit's on-screen button: a screen rect that a finger presses.
#include "devtools/BaseControl.h"

namespace devtools {

class TouchButton : public BaseControl {
 public:
  enum class ButtonState : int { Pressed = 0, Begin = 1, End = 2, None = 3 };
  static constexpr float DragCancelDistance = 10;  // pixels

  bool Toggle = false;
  bool HoldDrag = false;
  bool InvalidateOnDrag = false;
  float HoldTimeout = 0.3f;
  ButtonState State = ButtonState::None;
  bool pressed = false;

  ControlType Type() const override { return ControlType::Button; }
  void Init(TouchProcessor& processor) override;
  void GameUpdate() override;

  // A touch point (pixels, origin bottom left) inside the button.
  bool Contains(const engine::Vector2& point) const;

 private:
  void UpdateRect();
  void Release();
  void DragCheck(const SimTouch& t);
  float x_ = 0, y_ = 0, w_ = 0, h_ = 0;  // the screen rect, origin top left
  engine::Vector2 startTouch_{0, 0};
};

}  // namespace devtools
