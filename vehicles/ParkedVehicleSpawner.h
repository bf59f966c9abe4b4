#pragma once
// A parking spot in a scene: at start it takes a vehicle of its template from
// the pool and parks it here, so every vehicle in play is a pooled one. The
// city's stash switches spots by sector: a spot that comes back on while its
// car is gone (sent back to the pool once it left the active sectors, or
// driven away) parks a new one.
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
  void OnEnable() override;
  DrivableVehicle* Vehicle() const { return vehicle.Get(); }

 private:
  void Park();

  engine::Ref<DrivableVehicle> vehicle;
  bool started = false;
};
