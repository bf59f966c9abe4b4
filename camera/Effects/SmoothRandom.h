#pragma once
// A smooth random wander over game time, shared by every shake.
#include "camera/Effects/FractalNoise.h"
#include "engine/math/Types.h"

namespace Game::Character::CameraEffects {

class SmoothRandom {
 public:
  static engine::Vector3 GetVector3(float speed);
  static float Get(float speed);
  // Made at the first shake from the runtime's random source, then kept for the run.
  static FractalNoise& Noise();
};

}  // namespace Game::Character::CameraEffects
