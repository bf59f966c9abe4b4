/*
 * Keeps keys sorted by time with no two at the same time, and evaluates the curve between them.
 * SetKeys and AddKey establish that order, and the other edits go through them or only erase.
 * Evaluate depends on it for its binary search and for dividing by the time between two keys.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would make the slope a division by zero, so one key with the end value is kept.
  if (t0 == t1) return AnimationCurve({{t0, v1, 0, 0}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({{t0, v1, 0, 0}});
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // Stable, so that of two keys at one time the later stays after the dedupe below.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys_.clear();
  for (const Keyframe& k : keys) {
    if (!keys_.empty() && keys_.back().time == k.time)
      keys_.back() = k;
    else
      keys_.push_back(k);
  }
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it =
      std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time)
    *it = key;
  else
    it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
  // Only the new key gets smooth tangents; its neighbours keep theirs.
  const int i = AddKey(Keyframe{time, value, 0, 0});
  SmoothTangents(i);
  return i;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) return -1;
  // Erased first, so the key cannot collide with its old self. If the new time matches another
  // key, that one is replaced and the curve ends up a key shorter.
  keys_.erase(keys_.begin() + index);
  return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index) {
  if (index < 0 || index >= length()) return;
  const size_t i = static_cast<size_t>(index);
  // At either end the key stands in for its missing neighbour. A lone key is both, which makes dt
  // 0 and the slope flat.
  const Keyframe& prev = keys_[i > 0 ? i - 1 : i];
  const Keyframe& next = keys_[i + 1 < keys_.size() ? i + 1 : i];
  const float dt = next.time - prev.time;
  const float slope = dt > 0 ? (next.value - prev.value) / dt : 0.0f;
  keys_[i].inTangent = keys_[i].outTangent = slope;
}

namespace {
float Wrap(float t, float first, float last, WrapMode mode) {
  // Above zero, since Evaluate gets here only with two or more keys at distinct times.
  const float len = last - first;
  switch (mode) {
    case WrapMode::Loop:
      return first + math::Repeat(t - first, len);
    case WrapMode::PingPong:
      return first + math::PingPong(t - first, len);
    case WrapMode::Clamp:
      break;
  }
  return math::Clamp(t, first, last);
}
}  // namespace

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  // A NaN time is answered here, before it can reach the comparisons below.
  if (keys_.size() == 1 || std::isnan(t)) return keys_.front().value;
  const float first = keys_.front().time, last = keys_.back().time;
  const float asked = t;
  if (t < first)
    t = Wrap(t, first, last, preWrapMode);
  else if (t > last)
    t = Wrap(t, first, last, postWrapMode);
  // An infinite time has no place in a repeat; it reads as the nearer end.
  if (std::isnan(t)) t = asked < first ? first : last;
  // The segment whose end key is the first one after t (the last segment at t = last).
  auto hi =
      std::upper_bound(keys_.begin() + 1, keys_.end() - 1, t, [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& k0 = *(hi - 1);
  const Keyframe& k1 = *hi;
  const float dt = k1.time - k0.time;
  // Must come before the blend, where an infinite tangent would give infinity or NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return t >= k1.time ? k1.value : k0.value;
  const float s = math::Clamp((t - k0.time) / dt, 0.0f, 1.0f);
  const float s2 = s * s, s3 = s2 * s;
  // Tangents are per unit of time, while s runs from 0 to 1, so they are scaled by the segment's
  // length. Linear from (0,0) to (2,6) has slope 3; at t = 1 both become 6 and cancel out, leaving
  // 0.5 * 6 = 3.
  const float m0 = k0.outTangent * dt, m1 = k1.inTangent * dt;
  return (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * k1.value + (s3 - s2) * m1;
}

}  // namespace engine
