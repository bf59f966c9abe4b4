#pragma once
// A parking spot in a scene: at start it takes a vehicle of its template from
// the pool and parks it here, so every vehicle in play is a pooled one.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class DrivableVehicle;

class ParkedVehicleSpawner : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> VehiclePrefab;
  // The vehicle pool's first size, made by the first spot of a scene: enough for
  // every spot and a few spare, so no spot's take sets off a refill during play.
  int PoolSize = 5;

  void Start() override;
  DrivableVehicle* Vehicle() const { return vehicle.Get(); }

 private:
  engine::Ref<DrivableVehicle> vehicle;
};
