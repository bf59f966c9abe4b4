/*
 * Builds, measures and interpolates rotations held as quaternions. Because q and -q are the same
 * rotation, Angle uses the absolute dot product and the blends negate one input when the dot is
 * negative. Directions too short to normalise give the identity. RotateTowards turns an angle
 * limit into a fraction for SlerpUnclamped, and WithoutRoll rebuilds the rotation through
 * LookRotation.
 */
#include "engine/math/Quaternions.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/math/Vectors.h"

namespace engine::math {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  const Vector3 n = Normalize(axis);
  if (n == Vector3(0, 0, 0)) return Identity();
  return glm::angleAxis(degrees * Deg2Rad, n);
}

void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis) {
  Quaternion n = Normalize(q);
  // Choosing the sign with w >= 0 keeps the angle in 0..180: 270 degrees about +y reads back as 90
  // about -y.
  if (n.w < 0) n = -n;
  const float s = std::sqrt(std::max(0.0f, 1.0f - n.w * n.w));
  degrees = 2.0f * std::acos(Clamp(n.w, -1.0f, 1.0f)) * Rad2Deg;
  axis = s > 1e-6f ? Vector3(n.x, n.y, n.z) / s : Vector3(1, 0, 0);
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Normalize(from), b = Normalize(to);
  if (a == Vector3(0, 0, 0) || b == Vector3(0, 0, 0)) return Identity();
  const float d = glm::dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity();
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions: any half turn about a perpendicular axis will do.
    const Vector3 other = std::abs(a.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    return glm::angleAxis(Pi, glm::normalize(glm::cross(a, other)));
  }
  const Vector3 axis = glm::cross(a, b);
  // s is twice the cosine of the half angle, so s / 2 is w. At 90 degrees d = 0, s = 1.414 and w =
  // 0.707. The opposite-direction case has returned already, which keeps s away from zero.
  const float s = std::sqrt((1.0f + d) * 2.0f);
  return glm::normalize(Quaternion(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 z = Normalize(forward);
  if (z == Vector3(0, 0, 0)) return Identity();
  Vector3 x = glm::cross(up, z);
  const float lx = glm::length(x);
  // With up zero or parallel to forward there is no sideways axis to build on.
  if (lx < kNormalizeEpsilon) return FromToRotation(Vector3(0, 0, 1), z);
  x /= lx;
  const Vector3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(Matrix3x3(x, y, z)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // Round-off can lift the dot product above 1, where acos returns NaN.
  const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}

Quaternion Normalize(const Quaternion& q) {
  const float m = glm::length(q);
  return m > Epsilon ? q / m : Identity();
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion to = b;
  float cosom = glm::dot(a, b);
  if (cosom < 0) {
    to = -b;
    cosom = -cosom;
  }
  // Here sin(omega) is close to zero, so a normalised linear blend replaces the division by it.
  if (cosom > 1.0f - 1e-6f) return Normalize(a + (to - a) * t);
  const float omega = std::acos(std::min(cosom, 1.0f));
  const float s = std::sin(omega);
  return Normalize(a * (std::sin((1.0f - t) * omega) / s) + to * (std::sin(t * omega) / s));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Clamp01(t);
  const Quaternion to = glm::dot(a, b) < 0 ? -b : b;
  return Normalize(a * (1.0f - t) + to * t);
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // For rotations 90 degrees apart and a limit of 30, t is 1/3.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion WithoutRoll(const Quaternion& q) { return LookRotation(q * Vector3(0, 0, 1), Vector3(0, 1, 0)); }

}  // namespace engine::math
