#pragma once
// Deactivates its object `timeDelay` seconds of game time after every activation.
#include "engine/object/Behaviour.h"

class TurnOffIn10sec : public engine::Behaviour {
 public:
  float timeDelay = 5;

  void OnEnable() override;
  void Update() override;

  bool isTimerOn = false;
  float timer = 0;
};
