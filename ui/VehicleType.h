#pragma once
// The kinds of vehicle. It sits beside the control facade, which maps a kind
// to its touch-control panel, so that the vehicles build on the interface
// rather than the reverse. The numbers are the animators' "VehicleType".
enum class VehicleType : int {
  None = -1,
  Car = 0,
  Any = 1,
  Motorbike = 2,
  Bicycle = 3,
  Tank = 4,
  Copter = 5,
  Boat = 6,
  Plane = 7,
  Mech = 8,
};
