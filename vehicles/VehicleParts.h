#pragma once
// The small components that sit on vehicle templates: the sound set, the marker
// of the wheels that steer, and the link from the vehicle's box back to it.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class BoxCollider;
class WheelCollider;
}  // namespace engine
class DrivableVehicle;

// The engine clips of a vehicle; one per gear, the first is idle.
class VehicleSound : public engine::Behaviour {
 public:
  engine::AudioClipRef GearShiftSound;
  std::vector<engine::AudioClipRef> EngineSounds;
};

class SteeringWheels : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::WheelCollider>> Wheels;
};

// Sits on the child that carries the vehicle's outline box: triggers and the
// navigation obstacle find the vehicle through it.
class VehicleSource : public engine::Behaviour {
 public:
  engine::Ref<engine::BoxCollider> sourceCollider;
  engine::Ref<DrivableVehicle> owner;

  engine::BoxCollider* SourceCollider();
  DrivableVehicle* RootVehicle();
  void SetRootVehicle(DrivableVehicle* vehicle);
};
