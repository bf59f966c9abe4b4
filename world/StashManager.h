#pragma once
// Switches the city's static objects on and off by sector, so only the part of
// the city around the viewer is live: street props under RootCity, and, across
// the scene, every component of a kind named in ManagedTypes (respawners,
// parking spots, traffic lights, effect areas). Switching a spot or
// respawner on is what makes it spawn.
//
// UpdateObjects gathers the objects into ObjectsToManage (the city's builder
// runs it once the city stands); Start files them by sector and switches each
// on or off for the viewer's sectors.
#include <span>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class StashManager : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> RootCity;
  std::vector<engine::Ref<engine::SceneObject>> ObjectsToManage;
  // Component kinds gathered scene-wide, by their registered names.
  std::vector<std::string> ManagedTypes{"ObjectRespawner", "TrafficLight", "EffectArea", "ParkedVehicleSpawner"};

  // The scene's manager (found by search when none registered), or null.
  static StashManager* Instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void UpdateObjects();
  void ToggleSectorsObjects(std::span<const int> sectors, bool toggle);
  void SectorsToUnstash(std::span<const int> sectors) { ToggleSectorsObjects(sectors, true); }
  void SectorsToStash(std::span<const int> sectors) { ToggleSectorsObjects(sectors, false); }

  // The managed objects of a sector (-1: off the grid); empty before Start.
  std::span<const engine::Ref<engine::SceneObject>> ObjectsIn(int sector) const;
  int ManagedCount() const { return managed; }

 private:
  // Sector + 1 -> its objects; slot 0 holds those off the grid.
  std::vector<std::vector<engine::Ref<engine::SceneObject>>> objectsMap;
  int managed = 0;
};

// Runs UpdateObjects of the stash manager on its own object: callable by name
// from data and tools.
class StashHelper : public engine::Behaviour {
 public:
  void UpdateObjects();
};
