#pragma once
// Weighted moving averages of 2D (InputFilter) and 3D (PositionFilter) vectors.
// The mean covers the newest numSamples - 1 samples with weights 1, c, c², ...;
// the last array slot holds a sample that does not enter the mean.
#include "engine/math/Types.h"

#include <vector>

namespace Game::Character::Input {

template <class V>
class WeightedFilter {
 public:
  // At least 2 samples; fewer are raised to 2.
  WeightedFilter(int samplesNum, float coef)
      : samples(static_cast<size_t>(samplesNum < 2 ? 2 : samplesNum), V(0)),
        weightCoef(coef),
        numSamples(samplesNum < 2 ? 2 : samplesNum) {}

  void AddSample(const V& sample) {
    V older = samples[0];
    samples[0] = sample;
    V sum(0);
    float total = 0, w = 1;
    for (int i = 0; i + 1 < numSamples; ++i) {
      sum += samples[static_cast<size_t>(i)] * w;
      total += w;
      w *= weightCoef;
      std::swap(older, samples[static_cast<size_t>(i + 1)]);
    }
    value = sum / total;
  }
  const V& GetValue() const { return value; }
  const std::vector<V>& GetSamples() const { return samples; }
  // Every sample becomes v; the value follows at the next AddSample.
  void Reset(const V& v) {
    for (auto& s : samples) s = v;
  }

  V value{0};
  std::vector<V> samples;
  float weightCoef;
  int numSamples;
};

using InputFilter = WeightedFilter<engine::Vector2>;
using PositionFilter = WeightedFilter<engine::Vector3>;

}  // namespace Game::Character::Input
