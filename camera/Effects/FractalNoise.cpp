/*
 * Sums several octaves of Perlin noise into one value, in three ways. After each octave the
 * coordinates are multiplied by the lacunarity, so the next one samples at another scale. The
 * constructor prepares the weights the sums share, and the sums themselves change no state.
 */
#include "camera/Effects/FractalNoise.h"

#include <algorithm>
#include <cmath>

namespace Game::Character::CameraEffects {

FractalNoise::FractalNoise(float inH, float inLacunarity, float inOctaves, std::shared_ptr<Perlin> noise)
    : m_IntOctaves(std::max(0, static_cast<int>(inOctaves))),
      m_Lacunarity(inLacunarity),
      m_Noise(noise ? std::move(noise) : std::make_shared<Perlin>()),
      m_Octaves(inOctaves) {
  // One entry more than the whole octaves, for the fractional octave added after the loops.
  m_Exponent.assign(static_cast<std::size_t>(m_IntOctaves) + 1, std::pow(inLacunarity, -inH));
}

float FractalNoise::HybridMultifractal(float x, float y, float offset) const {
  float result = (m_Noise->Noise(x, y) + offset) * m_Exponent[0];
  float weight = result;
  x *= m_Lacunarity;
  y *= m_Lacunarity;
  int i = 1;
  for (; i < m_IntOctaves; ++i) {
    // Capped at 1 so that strong octaves cannot amplify the later ones without limit.
    weight = std::min(weight, 1.0f);
    const float signal = (m_Noise->Noise(x, y) + offset) * m_Exponent[i];
    result += weight * signal;
    weight *= signal;
    x *= m_Lacunarity;
    y *= m_Lacunarity;
  }
  const float remainder = m_Octaves - static_cast<float>(m_IntOctaves);
  // With 2.5 octaves this adds half of a third one. The index is capped because i starts at 1 even
  // when the table has a single entry.
  result += remainder * m_Noise->Noise(x, y) * m_Exponent[std::min<std::size_t>(i, m_Exponent.size() - 1)];
  return result;
}

float FractalNoise::RidgedMultifractal(float x, float y, float offset, float gain) const {
  // Ridges form where the noise crosses zero: with offset 1, noise 0 gives 1 and noise 0.5 gives
  // 0.25.
  float signal = offset - std::fabs(m_Noise->Noise(x, y));
  signal *= signal;
  float result = signal;
  for (int i = 1; i < m_IntOctaves; ++i) {
    x *= m_Lacunarity;
    y *= m_Lacunarity;
    const float weight = std::clamp(signal * gain, 0.0f, 1.0f);
    signal = offset - std::fabs(m_Noise->Noise(x, y));
    signal *= signal * weight;
    result += signal * m_Exponent[i];
  }
  return result;
}

float FractalNoise::BrownianMotion(float x, float y) const {
  float value = 0;
  int i = 0;
  for (; i < m_IntOctaves; ++i) {
    value += m_Noise->Noise(x, y) * m_Exponent[i];
    x *= m_Lacunarity;
    y *= m_Lacunarity;
  }
  const float remainder = m_Octaves - static_cast<float>(m_IntOctaves);
  value += remainder * m_Noise->Noise(x, y) * m_Exponent[std::min<std::size_t>(i, m_Exponent.size() - 1)];
  return value;
}

}  // namespace Game::Character::CameraEffects
