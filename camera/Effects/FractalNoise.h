#pragma once
// Musgrave's fractal sums over gradient noise: the smooth wander of the shakes.
#include <memory>
#include <vector>

#include "camera/Effects/Perlin.h"

namespace Game::Character::CameraEffects {

class FractalNoise {
 public:
  FractalNoise(float inH, float inLacunarity, float inOctaves, std::shared_ptr<Perlin> noise = nullptr);

  float HybridMultifractal(float x, float y, float offset) const;
  float RidgedMultifractal(float x, float y, float offset, float gain) const;
  float BrownianMotion(float x, float y) const;

  std::vector<float> m_Exponent;
  int m_IntOctaves = 0;
  float m_Lacunarity = 0;
  std::shared_ptr<Perlin> m_Noise;
  float m_Octaves = 0;
};

}  // namespace Game::Character::CameraEffects
