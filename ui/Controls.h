#pragma once
// The control facade: all touch input reaches gameplay through these static
// reads of the named virtual axes and buttons that the on-screen widgets (and,
// on the desktop, the keyboard and mouse bindings) write. It also switches the
// touch-control panel for what the player controls.
#include <string_view>

#include "ui/ControlsType.h"
#include "ui/VehicleType.h"

namespace Game::GlobalComponent {

class Controls {
 public:
  static float GetAxis(std::string_view name);
  // Held.
  static bool GetButton(std::string_view name);
  // Went down this frame.
  static bool GetButtonDown(std::string_view name);
  // Went up this frame.
  static bool GetButtonUp(std::string_view name);

  // The panel of the vehicle's kind; kinds without one (None, Any, Boat, Plane) change nothing.
  static void SetControlsByVehicle(VehicleType type);
  static void SetControlsByType(ControlsType type);
  static void SetControlsSubPanel(ControlsType type, int index);
  // The panel kind of a vehicle kind; None for kinds without a panel.
  static ControlsType PanelFor(VehicleType type);
};

}  // namespace Game::GlobalComponent
