#pragma once
// The four-wheeled car: ground contact from its wheels, anti-roll, and the doors
// that open when someone gets in or out.
#include <vector>

#include "engine/object/Object.h"
#include "vehicles/DrivableVehicle.h"

class SteeringWheels;

class DrivableCar : public DrivableVehicle {
 public:
  bool HasEnterAnim = true;
  bool HasExitAnim = true;

  void Awake() override;
  void Init() override;
  void DeInit() override;

  bool HasEnterAnimation() const override { return HasEnterAnim; }
  bool HasExitAnimation() const override { return HasExitAnim; }
  void CheckLocationOnGround() override;
  void ApplyStabilization(float force) override;
  void OpenVehicleDoor(VehicleDoor door, bool isGettingIn) override;
  void Drive(HitEntity* driver) override;
  bool IsAbleToEnter() const override;
  // The door copy goes back to the pool after timeDelay seconds (at once for 0).
  void ReturnToPoolVehicleSpecific(float timeDelay);

  bool DoorOpenLock() const { return whileDoorOpenLock; }
  VehicleSpecific* DoorCopy() const { return vehicleSpecific.Get(); }

 private:
  engine::Routine DoorRoutine(float delay);
  void OnDoorCopyReturned(engine::SceneObject*);

  engine::Ref<SteeringWheels> steeringWheels;
  engine::Ref<VehicleSpecific> vehicleSpecific;
  bool whileDoorOpenLock = false;
  engine::RoutineHandle doorRoutine;
};
