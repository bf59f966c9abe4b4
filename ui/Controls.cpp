/*
 * Static entry points that gameplay code calls for input and for changing the touch panel. Reads
 * go straight to CrossPlatformInput; panel changes go to the scene's ControlsPanelManager, if
 * there is one. No state is kept here.
 */
#include "ui/Controls.h"

#include "engine/input/CrossPlatformInput.h"
#include "engine/log/Log.h"
#include "ui/ControlsPanelManager.h"

namespace Game::GlobalComponent {

float Controls::GetAxis(std::string_view name) { return engine::CrossPlatformInput::GetAxis(name); }
bool Controls::GetButton(std::string_view name) { return engine::CrossPlatformInput::GetButton(name); }
bool Controls::GetButtonDown(std::string_view name) { return engine::CrossPlatformInput::GetButtonDown(name); }
bool Controls::GetButtonUp(std::string_view name) { return engine::CrossPlatformInput::GetButtonUp(name); }

ControlsType Controls::PanelFor(VehicleType type) {
  switch (type) {
    case VehicleType::Car:
      return ControlsType::Car;
    // The names cross over here: Moto is the motorbike's panel and Bike the bicycle's.
    case VehicleType::Motorbike:
      return ControlsType::Moto;
    case VehicleType::Bicycle:
      return ControlsType::Bike;
    case VehicleType::Tank:
      return ControlsType::Tank;
    case VehicleType::Copter:
      return ControlsType::Copter;
    case VehicleType::Mech:
      return ControlsType::Mech;
    default:
      return ControlsType::None;
  }
}

// An unmapped kind keeps the open panel: None ends the call here, whereas passing it on would ask
// SwitchPanel for a panel of the kind None.
void Controls::SetControlsByVehicle(VehicleType type) {
  const ControlsType panel = PanelFor(type);
  if (panel != ControlsType::None) SetControlsByType(panel);
}

namespace {
// A scene without the HUD (a test arena, a tool) has no panels: nothing to switch.
ControlsPanelManager* Panels() {
  ControlsPanelManager* m = ControlsPanelManager::Instance();
  if (!m) engine::log::Debug("Controls", "no control panels in this scene");
  return m;
}
}  // namespace

// Without a manager the request is dropped with a debug message.
void Controls::SetControlsByType(ControlsType type) {
  if (ControlsPanelManager* m = Panels()) m->SwitchPanel(type);
}

void Controls::SetControlsSubPanel(ControlsType type, int index) {
  if (ControlsPanelManager* m = Panels()) m->SwitchSubPanel(type, index);
}

}  // namespace Game::GlobalComponent
