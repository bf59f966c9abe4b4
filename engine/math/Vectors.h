#pragma once
// Vector helpers. Angles are degrees, except RotateTowards, which takes radians
// per step like the engine API it mirrors.
#include "engine/math/Scalar.h"
#include "engine/math/Types.h"

namespace engine::math {

// Below this length a vector has no direction: normalising it gives zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;

inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float Magnitude(const Vector2& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float SqrMagnitude(const Vector2& v) { return glm::dot(v, v); }
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(b - a); }
inline float Distance(const Vector2& a, const Vector2& b) { return glm::length(b - a); }
inline float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
inline float Dot(const Vector2& a, const Vector2& b) { return glm::dot(a, b); }
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
inline Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
inline Vector3 Min(const Vector3& a, const Vector3& b) { return glm::min(a, b); }
inline Vector3 Max(const Vector3& a, const Vector3& b) { return glm::max(a, b); }

Vector3 Normalize(const Vector3& v);
Vector2 Normalize(const Vector2& v);

inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
// Interpolates direction and length separately (t clamped to 0..1).
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);

// The unsigned angle between two directions, 0..180; 0 when either is (nearly) zero.
float Angle(const Vector3& from, const Vector3& to);
float Angle(const Vector2& from, const Vector2& to);
// The angle from `from` to `to`, negative when the turn is clockwise seen down `axis`.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
// Counter-clockwise positive.
float SignedAngle(const Vector2& from, const Vector2& to);

// The part of v along onNormal (zero when onNormal is zero).
Vector3 Project(const Vector3& v, const Vector3& onNormal);
// v with its part along planeNormal removed.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
// v mirrored off the plane of the unit normal.
Vector3 Reflect(const Vector3& v, const Vector3& normal);
Vector2 Reflect(const Vector2& v, const Vector2& normal);

// v shortened to at most maxLength.
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector2 ClampMagnitude(const Vector2& v, float maxLength);

// Moves toward target by at most maxDistanceDelta, never past it.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
// Turns current toward target by at most maxRadiansDelta and changes its length
// by at most maxMagnitudeDelta; never past the target.
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta, float maxMagnitudeDelta);

// Critically damped smoothing of a point; the same rule as the float form.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float maxSpeed = Infinity, float deltaTime = FrameDeltaTime());
Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime,
                   float maxSpeed = Infinity, float deltaTime = FrameDeltaTime());

}  // namespace engine::math
