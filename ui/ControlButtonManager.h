#pragma once
// A pedal or lever button of the bike and tank panels: owns a virtual axis
// while enabled; the button's press and release set its value.
#include "engine/input/CrossPlatformInput.h"
#include "engine/object/Behaviour.h"

#include <memory>
#include <string>

namespace Game::GlobalComponent {

class ControlButtonManager : public engine::Behaviour {
 public:
  std::string AxisName = "Vertical";
  std::shared_ptr<engine::CrossPlatformInput::VirtualAxis> VirtualAxis;

  void OnEnable() override;
  void OnDisable() override;
  void SetAxis(float value);
};

}  // namespace Game::GlobalComponent
