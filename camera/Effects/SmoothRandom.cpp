/*
 * Turns the game clock into a continuous wander by sampling one shared noise field at a position
 * that advances with time, scaled by speed.
 */
#include "camera/Effects/SmoothRandom.h"

#include "engine/time/Time.h"

namespace Game::Character::CameraEffects {

FractalNoise& SmoothRandom::Noise() {
  static FractalNoise s_Noise(1.27f, 2.04f, 8.36f);
  return s_Noise;
}

engine::Vector3 SmoothRandom::GetVector3(float speed) {
  const float t = static_cast<float>(engine::Time::time()) * 0.01f * speed;
  const FractalNoise& n = Noise();
  // The axes share the time but differ in the second argument, so they do not move in step.
  return {n.HybridMultifractal(t, 15.73f, 0), n.HybridMultifractal(t, 63.94f, 0), n.HybridMultifractal(t, 0.2f, 0)};
}

float SmoothRandom::Get(float speed) {
  return Noise().HybridMultifractal(static_cast<float>(engine::Time::time()) * speed * 0.0001f, 15.7f, 0.65f);
}

}  // namespace Game::Character::CameraEffects
