/*
 * Turns, measures, projects and moves 2D and 3D vectors, one call at a time and with no state of
 * its own. The turning functions split a vector into length and unit direction, rotate the
 * direction about an axis, then scale it back, and drop to straight-line movement or blending when
 * a direction is missing or the two nearly coincide. Smoothing keeps its speed in a reference that
 * the caller owns and hands back on the next step.
 */
#include "engine/math/Vectors.h"

#include <algorithm>

namespace engine::math {

namespace {
// Margin on the cosine of two unit vectors: within it of 1 or -1, about 0.08 degrees, their cross
// product is too short to give a reliable axis.
constexpr float kParallel = 1e-6f;

// Any unit vector at right angles to the unit vector v.
Vector3 Orthogonal(const Vector3& v) {
  // Crossing with x fails only when v lies along x, so a v leaning that way is crossed with y
  // instead and the length never nears zero.
  const Vector3 other = std::abs(v.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  return glm::normalize(glm::cross(v, other));
}

// Going from 5 to 2 with a maxDelta of 1 gives d = -3 and returns 5 - min(3, 1) = 4.
float ClampedMove(float from, float to, float maxDelta) {
  const float d = to - from;
  return d > 0 ? from + std::min(d, maxDelta) : from - std::min(-d, maxDelta);
}

Vector3 Rotate(const Vector3& v, const Vector3& unitAxis, float radians) {
  return glm::angleAxis(radians, unitAxis) * v;
}
}  // namespace

Vector3 Normalize(const Vector3& v) {
  const float m = glm::length(v);
  return m > kNormalizeEpsilon ? v / m : Vector3(0, 0, 0);
}

Vector2 Normalize(const Vector2& v) {
  const float m = glm::length(v);
  return m > kNormalizeEpsilon ? v / m : Vector2(0, 0);
}

float Angle(const Vector3& from, const Vector3& to) {
  if (glm::length(from) * glm::length(to) < 1e-15f) return 0.0f;
  // atan2 keeps small angles exact where acos of a dot product would not.
  return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * Rad2Deg;
}

float Angle(const Vector2& from, const Vector2& to) {
  if (glm::length(from) * glm::length(to) < 1e-15f) return 0.0f;
  return std::abs(std::atan2(from.x * to.y - from.y * to.x, glm::dot(from, to))) * Rad2Deg;
}

// Only the sign of the dot product counts, so axis need not be unit length. From +z to +x about +y
// gives +90.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

float SignedAngle(const Vector2& from, const Vector2& to) {
  return Angle(from, to) * Sign(from.x * to.y - from.y * to.x);
}

// Dividing by the squared length lets onNormal have any length: (3, 4, 0) on (2, 0, 0) gives 6 / 4
// = 1.5, hence (3, 0, 0).
Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  const float sqr = glm::dot(onNormal, onNormal);
  if (sqr < Epsilon) return Vector3(0, 0, 0);
  return onNormal * (glm::dot(v, onNormal) / sqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Reflect(const Vector3& v, const Vector3& normal) { return v - 2.0f * glm::dot(normal, v) * normal; }
Vector2 Reflect(const Vector2& v, const Vector2& normal) { return v - 2.0f * glm::dot(normal, v) * normal; }

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  const float sqr = glm::dot(v, v);
  // Comparing squares saves the root for short vectors, and an infinite maxLength returns v
  // unchanged.
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
  const float sqr = glm::dot(v, v);
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  const Vector3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDistanceDelta || dist == 0.0f) return target;
  return current + d / dist * maxDistanceDelta;
}

Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  const Vector2 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDistanceDelta || dist == 0.0f) return target;
  return current + d / dist * maxDistanceDelta;
}

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta, float maxMagnitudeDelta) {
  const float len1 = glm::length(current), len2 = glm::length(target);
  if (len1 <= kNormalizeEpsilon || len2 <= kNormalizeEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
  const Vector3 from = current / len1, to = target / len2;
  const float cosom = glm::dot(from, to);
  if (cosom > 1.0f - kParallel) return MoveTowards(current, target, maxMagnitudeDelta);
  Vector3 axis;
  float angle;
  // Opposite directions share no single plane of turn, so any perpendicular axis serves for the
  // half turn.
  if (cosom < -1.0f + kParallel) {
    axis = Orthogonal(from);
    angle = Pi;
  } else {
    axis = glm::normalize(glm::cross(from, to));
    angle = std::acos(cosom);
  }
  const Vector3 dir = Rotate(from, axis, std::min(maxRadiansDelta, angle));
  return dir * ClampedMove(len1, len2, maxMagnitudeDelta);
}

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
  t = Clamp01(t);
  const float la = glm::length(a), lb = glm::length(b);
  if (la <= kNormalizeEpsilon || lb <= kNormalizeEpsilon) return Lerp(a, b, t);
  const Vector3 from = a / la, to = b / lb;
  const float cosom = glm::dot(from, to);
  // Length blends linearly apart from the turn: lengths 2 and 4 at t = 0.5 give 3.
  const float length = la + (lb - la) * t;
  if (cosom > 1.0f - kParallel) return Normalize(LerpUnclamped(from, to, t)) * length;
  const Vector3 axis = cosom < -1.0f + kParallel ? Orthogonal(from) : glm::normalize(glm::cross(from, to));
  // Rounding can push the dot product just below -1, where acos would return NaN.
  const float angle = std::acos(Clamp(cosom, -1.0f, 1.0f));
  return Rotate(from, axis, angle * t) * length;
}

namespace {
template <class V>
V SmoothDampVector(const V& current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  // The floor keeps omega finite when smoothTime is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) without calling exp. At deltaTime 0 it is 1, so point and velocity stay
  // as they were.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const V original = target;
  // Capping the remaining gap is what limits the speed; original keeps the real target for the
  // overshoot test below.
  const V change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  target = current - change;
  const V temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  V out = target + (change + temp) * e;
  // Past the target means the step would overshoot: land on it and stop.
  if (glm::dot(original - current, out - original) > 0) {
    out = original;
    velocity = V(0);
  }
  return out;
}
}  // namespace

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
  return SmoothDampVector(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
  return SmoothDampVector(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine::math
