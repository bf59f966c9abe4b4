/*
 * Converts directions to yaw and elevation and back, moves values smoothly or at a fixed rate
 * toward a target, maps values into and out of ranges, and finds the corners of a camera's near
 * plane. The functions keep no state: a caller that smooths owns the velocity and passes the same
 * variable in on each step.
 */
#include "camera/Utils/Math.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Plane.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Scalar.h"
#include "engine/render/Camera.h"

namespace Game::Character::Utils {

using engine::Vector3;

void Math::ToSpherical(const Vector3& dir, float& rotX, float& rotZ) {
  // Only ratios matter, so dir needs no normalizing: (2, 0, 2) gives a yaw of pi/4 and elevation
  // 0. ToCartesian returns unit length, so a round trip loses the original length.
  rotX = std::atan2(dir.x, dir.z);
  rotZ = std::atan2(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z));
}

void Math::ToCartesian(float rotX, float rotZ, Vector3& dir) {
  dir = Vector3(std::cos(rotZ) * std::sin(rotX), std::sin(rotZ), std::cos(rotZ) * std::cos(rotX));
}

Vector3 Math::VectorXZ(const Vector3& v) {
  Vector3 flat(v.x, 0, v.z);
  const float len = std::sqrt(flat.x * flat.x + flat.z * flat.z);
  // A vertical or zero vector has no horizontal direction; callers get zero instead of a division
  // by almost nothing, and so can't count on unit length.
  if (len < 0.00001f) return Vector3(0, 0, 0);
  return flat / len;
}

void Math::CorrectRotationUp(engine::Quaternion& rot) {
  rot = engine::math::LookRotation(rot * Vector3(0, 0, 1), Vector3(0, 1, 0));
}

// The rig's smoothing is the engine's critically damped smoothing.
float Math::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                       float deltaTime) {
  return engine::math::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

float Math::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  return engine::math::SmoothDampAngle(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Math::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                         float maxSpeed, float deltaTime) {
  // Each axis is smoothed alone, so maxSpeed applies per axis and not to the length of the
  // movement.
  return Vector3(SmoothDamp(current.x, target.x, velocity.x, smoothTime, maxSpeed, deltaTime),
                 SmoothDamp(current.y, target.y, velocity.y, smoothTime, maxSpeed, deltaTime),
                 SmoothDamp(current.z, target.z, velocity.z, smoothTime, maxSpeed, deltaTime));
}

float Math::ConvergeToValue(float target, float val, float timeRel, float speedPerSec) {
  const float step = timeRel * speedPerSec;
  // The clamp to target stops overshoot: from 4.8 toward 5 with a step of 0.5 the result is 5, not
  // 5.3. The step must not be negative.
  if (val > target) return std::max(val - step, target);
  return std::min(val + step, target);
}

float Math::NormalizeValueInRange(float a, float min, float max) {
  // An empty or reversed range counts as fully reached, which also avoids dividing by zero.
  // Otherwise 2.5 in 2..4 gives 0.25.
  if (max <= min) return 1;
  return (std::clamp(a, min, max) - min) / (max - min);
}

float Math::DeNormalizeValueInRange(float a, float min, float max) {
  return min + (max - min) * engine::math::Clamp01(a);
}

void Math::ToPIRange(float& angle) {
  constexpr float Pi = 3.14159265358979f;
  // Shifts by one turn at most, so the input must lie within -3 pi..3 pi.
  if (angle < -Pi) angle += 2 * Pi;
  if (angle > Pi) angle -= 2 * Pi;
}

float Math::ExpN(float x, float n) { return std::exp(n * std::log(x)); }

std::array<Vector3, 4> Math::GetNearPlanePoints(const engine::Camera& camera) {
  const auto planes = camera.CalculateFrustumPlanes();  // left, right, bottom, top, near, far
  const engine::Plane& nearPlane = planes[4];
  // The corners run round the rectangle: left bottom, right bottom, right top, left top.
  return {Intersection3Planes(nearPlane, planes[0], planes[2]), Intersection3Planes(nearPlane, planes[1], planes[2]),
          Intersection3Planes(nearPlane, planes[1], planes[3]), Intersection3Planes(nearPlane, planes[0], planes[3])};
}

Vector3 Math::Intersection3Planes(const engine::Plane& p0, const engine::Plane& p1, const engine::Plane& p2) {
  // Planes are n.p + d = 0, so the point solves n.p = -d for all three.
  const Vector3 n12 = glm::cross(p1.normal, p2.normal);
  const Vector3 n20 = glm::cross(p2.normal, p0.normal);
  const Vector3 n01 = glm::cross(p0.normal, p1.normal);
  const float det = glm::dot(p0.normal, n12);
  // The determinant nears zero when planes are parallel or all three normals lie in one plane; the
  // origin then stands for "no single point".
  if (std::fabs(det) < 1e-8f) return Vector3(0, 0, 0);
  return (-p0.distance * n12 - p1.distance * n20 - p2.distance * n01) / det;
}

bool Math::IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Math::IsFinite(const engine::Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace Game::Character::Utils
