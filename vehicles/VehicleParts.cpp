/*
 * Registers the data fields of the small vehicle components and finds VehicleSource's box and
 * vehicle on first use, keeping what it found.
 */
#include "vehicles/VehicleParts.h"

#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/reflect/Registry.h"
#include "vehicles/DrivableVehicle.h"

ENGINE_REFLECT(VehicleSound, engine::Behaviour) {
  t.Field("GearShiftSound", &VehicleSound::GearShiftSound);
  t.Field("EngineSounds", &VehicleSound::EngineSounds);
}

ENGINE_REFLECT(SteeringWheels, engine::Behaviour) { t.Field("Wheels", &SteeringWheels::Wheels); }

ENGINE_REFLECT(VehicleSource, engine::Behaviour) { t.Field("sourceCollider", &VehicleSource::sourceCollider); }

engine::BoxCollider* VehicleSource::SourceCollider() {
  if (!sourceCollider) sourceCollider.Reset(GetComponent<engine::BoxCollider>());
  return sourceCollider.Get();
}

// The parents are searched only while owner is empty, so a vehicle given through SetRootVehicle
// takes precedence, and a failed search is tried again at the next call.
DrivableVehicle* VehicleSource::RootVehicle() {
  if (!owner) owner.Reset(GetComponentInParent<DrivableVehicle>());
  return owner.Get();
}

void VehicleSource::SetRootVehicle(DrivableVehicle* vehicle) { owner.Reset(vehicle); }
