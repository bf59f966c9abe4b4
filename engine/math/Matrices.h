#pragma once
// 4x4 transforms: translation, rotation and scale, applied to points and directions.
#include "engine/math/Types.h"

namespace engine::math {

// Scales, then rotates, then translates.
Matrix4x4 TRS(const Vector3& translation, const Quaternion& rotation, const Vector3& scale);
inline Matrix4x4 Inverse(const Matrix4x4& m) { return glm::inverse(m); }
inline Matrix4x4 Transpose(const Matrix4x4& m) { return glm::transpose(m); }
// A point through the full matrix, projective divide included.
Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p);
// A point through an affine matrix (no divide; the fast case).
inline Vector3 MultiplyPoint3x4(const Matrix4x4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.0f)); }
// A direction: rotation and scale only.
inline Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v) { return Matrix3x3(m) * v; }
inline Vector3 GetPosition(const Matrix4x4& m) { return Vector3(m[3]); }

}  // namespace engine::math
