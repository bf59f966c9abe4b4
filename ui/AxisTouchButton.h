#pragma once
// One of a pair of on-screen buttons that drive one virtual axis in opposite
// directions. Each press moves the axis one step toward this button's value;
// each release one step back toward 0.
#include "engine/input/CrossPlatformInput.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/PointerEvents.h"

#include <memory>
#include <string>

class AxisTouchButton : public engine::Behaviour,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IPointerUpHandler {
 public:
  std::string axisName = "Horizontal";
  float axisValue = 1;
  float responseSpeed = 3;
  float returnToCentreSpeed = 3;
  engine::Ref<AxisTouchButton> pairedWith;
  // The axis when this button registered it; otherwise the pair's (or another
  // widget's) registration under the same name is used.
  std::shared_ptr<engine::CrossPlatformInput::VirtualAxis> axis;

  void OnEnable() override;
  void OnDisable() override;
  // One press moves the axis by at most responseSpeed x the frame time.
  void OnPointerDown(engine::ui::PointerEventData&) override;
  void OnPointerUp(engine::ui::PointerEventData&) override;

 private:
  void FindPair();
};
