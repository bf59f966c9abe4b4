#pragma once
// The camera rig's angle and smoothing helpers. Yaw 0 looks along +z and turns
// toward +x; elevation is positive looking up; both in radians.
#include <array>
#include <utility>

#include "engine/math/Types.h"

namespace engine {
class Camera;
struct Plane;
}  // namespace engine

namespace Game::Character::Utils {

class Math {
 public:
  static constexpr float Deg2Rad = 3.14159265358979f / 180.0f;
  static constexpr float Rad2Deg = 180.0f / 3.14159265358979f;

  static void ToSpherical(const engine::Vector3& dir, float& rotX, float& rotZ);
  static void ToCartesian(float rotX, float rotZ, engine::Vector3& dir);
  static engine::Vector3 VectorXZ(const engine::Vector3& v);
  static void CorrectRotationUp(engine::Quaternion& rot);

  // Critically damped smoothing; never overshoots the target.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                          float deltaTime);
  // The same along the shorter way round, in degrees.
  static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                               float deltaTime);
  static engine::Vector3 SmoothDamp(const engine::Vector3& current, const engine::Vector3& target,
                                    engine::Vector3& velocity, float smoothTime, float maxSpeed, float deltaTime);

  static float ConvergeToValue(float target, float val, float timeRel, float speedPerSec);
  static float NormalizeValueInRange(float a, float min, float max);
  static float DeNormalizeValueInRange(float a, float min, float max);
  static bool IsInRange(float a, float min, float max) { return min <= a && a <= max; }
  static void ToPIRange(float& angle);
  static float Sqr(float x) { return x * x; }
  static float ExpN(float x, float n);
  template <class T>
  static void Swap(T& a, T& b) {
    std::swap(a, b);
  }

  static std::array<engine::Vector3, 4> GetNearPlanePoints(const engine::Camera& camera);
  static engine::Vector3 Intersection3Planes(const engine::Plane& p0, const engine::Plane& p1, const engine::Plane& p2);

  static bool IsFinite(const engine::Vector3& v);
  static bool IsFinite(const engine::Quaternion& q);
};

}  // namespace Game::Character::Utils
