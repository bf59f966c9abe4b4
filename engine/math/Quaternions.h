#pragma once
// Rotation helpers. Angles are degrees; a rotation's forward is its image of +z.
#include "engine/math/Types.h"

namespace engine::math {

// Rotation of `degrees` about axis (identity for a zero axis).
Quaternion AngleAxis(float degrees, const Vector3& axis);
// The angle (degrees) and unit axis of a rotation; the axis is +x for the identity.
void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis);

// The rotation whose forward is `forward` and whose up is as close to `up` as it
// can be. A zero forward gives the identity; a forward along `up` pitches straight
// up or down with no yaw.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
// The shortest rotation taking direction `from` onto `to` (identity when either is zero).
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

// The angle between two rotations, 0..180 degrees; 0 for rotations equal to
// float precision, so tiny round-off never reads as a turn.
float Angle(const Quaternion& a, const Quaternion& b);
inline float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }
inline Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
Quaternion Normalize(const Quaternion& q);

// Along the shorter arc; t clamped to 0..1.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Normalised linear blend along the shorter arc; t clamped to 0..1.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
// Turns from toward to by at most maxDegreesDelta, never past it.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

// A rotation with its roll removed: it keeps looking where q looks, with world up.
Quaternion WithoutRoll(const Quaternion& q);

}  // namespace engine::math
