#pragma once
// A trigger volume on the hero: the vehicles inside it are offered for getting
// in, or, while the hero walks to a door, marked as obstacles for his path.
#include "engine/object/Behaviour.h"

class CharacterSensor : public engine::Behaviour {
 public:
  void OnTriggerStay(engine::Collider* other) override;
};
