#pragma once
// Scalar helpers: clamping, interpolation, angles in degrees, stepping and
// critically damped smoothing. Angles are degrees unless a name says radians.
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/math/Types.h"

namespace engine::math {

inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// The value's type decides, so Clamp(speed, 0, 1) reads as floats and Clamp(count, 0, 9) as ints.
template <class T>
requires std::is_arithmetic_v<T>
constexpr T Clamp(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

// +1 for zero and positive values, -1 for negative ones (never 0).
inline float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

// Equal within a few ulps of the larger value (or of the smallest float near zero).
bool Approximately(float a, float b);

inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, in 0..1; 0 when a equals b.
float InverseLerp(float a, float b, float v);
// Hermite ease between from and to, t clamped to 0..1.
float SmoothStep(float from, float to, float t);

// t wrapped into 0..length; 0 when length is not positive.
float Repeat(float t, float length);
// t bouncing between 0 and length.
float PingPong(float t, float length);

// The shortest signed turn from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// Lerp along the shorter way round; the result is not wrapped.
float LerpAngle(float a, float b, float t);

// Steps toward target by at most maxDelta, never past it (a negative maxDelta moves away).
float MoveTowards(float current, float target, float maxDelta);
// As MoveTowards, along the shorter way round.
float MoveTowardsAngle(float current, float target, float maxDelta);

// The frame time that smoothing uses when the caller passes none. The time
// facility installs its frame delta here; until then 1/60 s is used (and said once).
using DeltaTimeSource = float (*)();
void SetDeltaTimeSource(DeltaTimeSource source);
float FrameDeltaTime();

// Critically damped smoothing toward target: never overshoots, and the change
// per call is limited to maxSpeed x smoothTime. velocity is the caller's state.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed = Infinity,
                 float deltaTime = FrameDeltaTime());
// The same along the shorter way round (degrees); the result is not wrapped.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed = Infinity,
                      float deltaTime = FrameDeltaTime());

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundToInt(float v);
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace engine::math
