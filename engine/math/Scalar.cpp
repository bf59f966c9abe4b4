/*
 * Implements scalar interpolation, wrapping, stepping and smoothing. Repeat underlies DeltaAngle,
 * which turns an angle problem into a plain scalar one for LerpAngle, MoveTowardsAngle and
 * SmoothDampAngle. The frame-time source is shared by the whole process and is read when smoothing
 * is called without a deltaTime.
 */
#include "engine/math/Scalar.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace engine::math {

namespace {
DeltaTimeSource& Source() {
  static DeltaTimeSource s = nullptr;
  return s;
}
}  // namespace

bool Approximately(float a, float b) {
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), Epsilon * 8);
}

float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // floor makes negative input wrap upward: -30 over 360 gives -30 + 360 = 330. The clamp catches
  // round-off at the ends.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::abs(t - length);
}

float DeltaAngle(float current, float target) {
  // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20
  // below.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float d = DeltaAngle(current, target);
  // Returns target as passed, while a partial step is not wrapped: from 350 to 10, a limit of 30
  // gives 10 but 15 gives 365. A negative maxDelta never passes this test, so it moves away.
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}

void SetDeltaTimeSource(DeltaTimeSource source) { Source() = source; }

float FrameDeltaTime() {
  if (DeltaTimeSource s = Source()) return s();
  static bool told = false;
  if (!told) {
    told = true;
    log::Warning("math: no frame-time source installed; smoothing steps by 1/60 s");
  }
  return 1.0f / 60.0f;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A close fit of exp(-x) that stays stable for large steps.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  // A gap wider than maxChange is chased through this nearer goal, which is what limits the speed.
  const float goal = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float out = goal + (change + temp) * e;
  // True when out has reached or crossed the real target, from either side. Clearing velocity
  // stops the next call from carrying on past it.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed, deltaTime);
}

int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace engine::math
