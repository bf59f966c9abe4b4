#pragma once
// The player facade's vehicle half, as the facade and the code below the
// vehicles see it. It needs the hero and the vehicles, so it lives above both
// and sits on the facade's object; the facade forwards to it.
#include "engine/math/Types.h"

class PlayerVehicleSide {
 public:
  virtual ~PlayerVehicleSide() = default;
  // The 0.1 s candidate choice among the vehicles the hero's sensor reported.
  virtual void SlowUpdate() = 0;
  // The get-in button.
  virtual void GetIntoVehicle() = 0;
  // The get-out button (false); the riders that throw the player off pass true.
  virtual void GetOutFromVehicle(bool isRaggdol) = 0;
  // The entry proper, once the hero stands at the door (or the door is blocked).
  virtual void InteractionWithVehicle() = 0;
  virtual void RemoveObstacles() = 0;
  virtual void ClearNearestVehicle() = 0;
  // The hero died; he is in a vehicle.
  virtual void DieInCar() = 0;
  // Lays the hero's hips and bones on the seated pose at once.
  virtual void SnapHipsToSeat() = 0;
  virtual bool IsDrivingAVehicle() const = 0;
  virtual bool HasLastDrivableVehicle() const = 0;
  // The driven vehicle's position while driving.
  virtual bool DrivenVehiclePosition(engine::Vector3& position) const = 0;
  // The get-in button's picture for the offered vehicle's kind.
  virtual void SwitchSpriteForLastVehicle() = 0;
};
