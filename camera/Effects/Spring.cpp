/*
 * Steps a damped spring: Setup sets its constants and starting distance and clears the velocity,
 * then each Calculate call advances it by one time step.
 */
#include "camera/Effects/Spring.h"

#include "engine/log/Log.h"

namespace Game::Character::CameraEffects {

void Spring::Setup(float m, float d, float springStrength, float damp) {
  mass = m;
  distance = d;
  springConstant = springStrength;
  damping = damp;
  velocity = 0;
}

float Spring::Calculate(float timeStep) {
  // Written as a negation so that a NaN mass is caught too.
  if (!(mass > 0)) {
    if (!warned_) {
      engine::log::Warning("{}: the spring's Mass is {}, not above 0; the effect holds still (give it a positive Mass)",
                           owner, mass);
      warned_ = true;
    }
    return distance;
  }
  springForce = -springConstant * distance - velocity * damping;
  acceleration = springForce / mass;
  // The new velocity moves the distance: mass 1, distance 1, constant 100, no damping and a 0.01
  // step give velocity -1 and distance 0.99.
  velocity += acceleration * timeStep;
  distance += velocity * timeStep;
  return distance;
}

}  // namespace Game::Character::CameraEffects
