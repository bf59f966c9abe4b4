#pragma once
// Places a set of traffic lights at every crossing of the road graph: the
// three-way template where three roads meet, the four-way one where more do.
// The sets go below one "Traffic Lights" object, emptied first, and each is
// named after its node. The city builder calls it once the nodes stand.
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

class TrafficLightsGenerator : public engine::Behaviour {
 public:
  static constexpr const char* TrafficLightsContainerName = "Traffic Lights";

  engine::Ref<engine::SceneObject> VehicleNodesContainer;  // holds the road graph's nodes
  engine::Ref<engine::SceneObject> FourthTrafficLights;
  engine::Ref<engine::SceneObject> TripleTrafficLights;
  std::string WorkpieceName;
  engine::Ref<engine::SceneObject> ConfigurateWorkpiecePrefab;

  // Throws std::runtime_error "Vehicle nodes container not found!" without nodes.
  void GenerateTrafficLightsPacks();
  void GenerateTrafficLightsOnWorkpiece();
  void ClearTrafficLightsLinks();

  engine::SceneObject* Container() const { return trafficLightsContainer.Get(); }

 private:
  void PrepareContainer();
  engine::Ref<engine::SceneObject> trafficLightsContainer;
};
