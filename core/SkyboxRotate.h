#pragma once
// Turns the sky slowly with game time: one turn in about seventeen minutes.
#include "engine/object/Behaviour.h"

class SkyboxRotate : public engine::Behaviour {
 public:
  static constexpr float DegreesPerSecond = 0.35f;
  void FixedUpdate() override;
};
