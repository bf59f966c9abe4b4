#include "engine/math/Matrices.h"

namespace engine::math {

Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
  Matrix4x4 m = glm::mat4_cast(glm::normalize(r));
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vector4(t, 1.0f);
  return m;
}

Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p) {
  const Vector4 r = m * Vector4(p, 1.0f);
  // A point on the eye plane of a projection has no image; keep it finite.
  return r.w != 0.0f ? Vector3(r) / r.w : Vector3(r);
}

}  // namespace engine::math
