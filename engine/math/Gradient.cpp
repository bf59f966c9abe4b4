/*
 * Evaluates a gradient by sampling two independent key lists, colour and alpha, at the same t and
 * joining the results. SetKeys clamps and sorts the keys up front, also for the constructor, so
 * that Sample can binary-search them. Colour is sampled as a Vector3, which leaves a colour key's
 * own alpha unused.
 */
#include "engine/math/Gradient.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace engine {

namespace {
// The value of a key list at t, read through get (value of one key) and blend.
template <class K, class V, class Get>
V Sample(const std::vector<K>& keys, float t, GradientMode mode, V fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  // The end checks above leave t strictly between the first and last times, so both hi and hi - 1
  // exist.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const K& k) { return x < k.time; });
  const K& a = *(hi - 1);
  const K& b = *hi;
  if (mode == GradientMode::Fixed) return t == a.time ? get(a) : get(b);
  const float s = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f;
  const V va = get(a), vb = get(b);
  return va + (vb - va) * s;
}

template <class K>
void Order(std::vector<K>& keys) {
  for (K& k : keys) k.time = math::Clamp01(k.time);
  // Runs after clamping, since times 1.2 and 1.5 both become 1. Stability keeps such ties in the
  // caller's order.
  std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}
}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys, GradientMode m)
    : mode(m) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  Order(colorKeys);
  Order(alphaKeys);
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
  // NaN would fail both end checks in Sample and make its search return end().
  t = std::isnan(t) ? 0.0f : math::Clamp01(t);
  const Vector3 rgb = Sample(colorKeys_, t, mode, Vector3(1, 1, 1),
                             [](const GradientColorKey& k) { return Vector3(k.color.r, k.color.g, k.color.b); });
  const float a = Sample(alphaKeys_, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return Color(rgb.x, rgb.y, rgb.z, a);
}

}  // namespace engine
