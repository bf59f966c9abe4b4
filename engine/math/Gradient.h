#pragma once
// Colour gradients over 0..1: colour keys and alpha keys, blended or stepped.
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct GradientColorKey {
  Color color;
  float time = 0;
  bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  bool operator==(const GradientAlphaKey&) const = default;
};

// Blend: linear between neighbouring keys. Fixed: each key's value holds from the
// previous key's time up to its own.
enum class GradientMode { Blend, Fixed };

class Gradient {
 public:
  // Opaque white.
  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
           GradientMode mode = GradientMode::Blend);

  // t is clamped to 0..1. Without colour keys the colour is white; without alpha keys alpha is 1.
  Color Evaluate(float t) const;

  // Keys are put in time order and their times clamped to 0..1.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

  GradientMode mode = GradientMode::Blend;

  bool operator==(const Gradient&) const = default;

 private:
  std::vector<GradientColorKey> colorKeys_{{Color::White(), 0.0f}, {Color::White(), 1.0f}};
  std::vector<GradientAlphaKey> alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}};
};

}  // namespace engine
