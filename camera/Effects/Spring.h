#pragma once
// A damped spring stepped explicitly; the camera jolts ride on it.
#include <string>

namespace Game::Character::CameraEffects {

class Spring {
 public:
  float mass = 0;
  float distance = 0;
  float springConstant = 0;
  float damping = 0;
  float acceleration = 0;
  float velocity = 0;
  float springForce = 0;

  // Named in the one warning a massless spring gives.
  std::string owner = "camera effect";

  void Setup(float mass, float distance, float springStrength, float damping);
  // One step; returns the new distance. A spring without a positive mass has no
  // motion: the step is skipped (and reported once) instead of turning NaN.
  float Calculate(float timeStep);
  void AddForce(float force) { velocity += force; }

 private:
  bool warned_ = false;
};

}  // namespace Game::Character::CameraEffects
