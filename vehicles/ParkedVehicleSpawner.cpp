#include "vehicles/ParkedVehicleSpawner.h"

#include <stdexcept>

#include "core/PoolManager.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleSpecific.h"

ENGINE_REFLECT(ParkedVehicleSpawner, engine::Behaviour) {
  t.Field("VehiclePrefab", &ParkedVehicleSpawner::VehiclePrefab);
  t.Field("PoolSize", &ParkedVehicleSpawner::PoolSize);
}

void ParkedVehicleSpawner::Start() {
  if (!VehiclePrefab) throw std::runtime_error(gameObject()->name + ": ParkedVehicleSpawner has no VehiclePrefab");
  // Each template the vehicle brings gets its pool now, not on the first drive.
  PoolManager* pools = PoolManager::Instance();
  pools->InitPoolingPrefab(VehiclePrefab.Get(), PoolSize);
  if (const auto* car = VehiclePrefab->GetComponent<DrivableVehicle>()) {
    if (car->VehicleControllerPrefab) pools->InitPoolingPrefab(car->VehicleControllerPrefab.Get(), 1);
    if (car->VehicleSpecificPrefab) pools->InitPoolingPrefab(car->VehicleSpecificPrefab.Get(), 1);
  }
  started = true;
  Park();
}

void ParkedVehicleSpawner::OnEnable() {
  if (!started) return;  // the first car comes at start
  // Its car still stands here: nothing to do.
  if (DrivableVehicle* car = vehicle.Get();
      car && car->gameObject()->activeInHierarchy() &&
      engine::math::Distance(car->transform()->position(), transform()->position()) < 2)
    return;
  Park();
}

void ParkedVehicleSpawner::Park() {
  engine::SceneObject* o =
      PoolManager::Instance()->GetFromPool(VehiclePrefab.Get(), transform()->position(), transform()->rotation());
  vehicle.Reset(o->GetComponent<DrivableVehicle>());
  if (!vehicle) throw std::runtime_error(gameObject()->name + ": " + VehiclePrefab->name + " is no DrivableVehicle");
  // Set down on its spot, a parked car has nothing to settle: it starts asleep
  // and wakes when something touches it.
  if (engine::Rigidbody* rb = vehicle->MainRigidbody()) rb->Sleep();
}
