#include "engine/math/Types.h"

#include <cmath>

namespace engine::math {

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Quaternion Euler(const Vector3& d) {
  const Quaternion qx = glm::angleAxis(d.x * Deg2Rad, Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(d.y * Deg2Rad, Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(d.z * Deg2Rad, Vector3(0, 0, 1));
  return qy * qx * qz;
}

Vector3 EulerAngles(const Quaternion& q) {
  const Matrix3x3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int r, int c) { return m[c][r]; };
  const float sx = glm::clamp(-R(1, 2), -1.0f, 1.0f);
  // atan2 rather than asin: asin loses the pitch near straight up and down.
  float x = std::atan2(sx, std::sqrt(R(1, 0) * R(1, 0) + R(1, 1) * R(1, 1)));
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {
    // Looking straight up or down: roll folds into yaw.
    y = std::atan2(-R(2, 0), R(0, 0));
    z = 0;
  }
  return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

}  // namespace engine::math
