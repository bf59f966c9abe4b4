#pragma once
// Keyframed curves with tangents, evaluated as cubic Hermite segments between keys.
// Tuning tables (speed by distance, health by wave, torque by speed) and the
// scalar channels of clips all read through here.
#include <cstddef>
#include <vector>

namespace engine {

// inTangent / outTangent are slopes (value per unit of time) on either side of the
// key. An infinite tangent makes a step: the segment holds its first key's value.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

// What a curve gives outside its keys: the end value, a repeat, or a back-and-forth.
enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; of two keys at one time the later one stays.
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve Constant(float t0, float t1, float value);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // 0 for a curve without keys; the one value for a single key.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  const Keyframe& operator[](int index) const { return keys_[static_cast<std::size_t>(index)]; }
  int length() const { return static_cast<int>(keys_.size()); }
  float firstTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float lastTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // Inserts in time order; a key at an existing time replaces it. Returns its index.
  int AddKey(const Keyframe& key);
  // A key with smooth tangents from its neighbours.
  int AddKey(float time, float value);
  // Replaces the key at index (it may move to keep time order); returns its new index.
  int MoveKey(int index, const Keyframe& key);
  // Out-of-range indices are ignored.
  void RemoveKey(int index);
  void SetKeys(std::vector<Keyframe> keys);
  // Both tangents of the key set to the slope between its neighbours (the slope
  // to its one neighbour at an end; flat for a lone key).
  void SmoothTangents(int index);

  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
