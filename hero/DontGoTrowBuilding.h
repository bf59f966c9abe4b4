#pragma once
// On a building's trigger volume: a hero who got inside is put back outside, on
// the first ground a random walk around the building finds.
#include "engine/object/Behaviour.h"

class DontGoTrowBuilding : public engine::Behaviour {
 public:
  static constexpr int MaxTries = 131;
  static constexpr int MinStep = 5;
  static constexpr int MaxStep = 9;
  static constexpr float ProbeHeight = 10.0f;
  // The layer of open ground.
  static constexpr int GroundLayer = 8;

  void OnTriggerEnter(engine::Collider* other) override;
};
