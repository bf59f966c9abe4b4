#pragma once
// One point of the rope's coil in cylindrical coordinates about the rope's
// axis: the rope runs along z, the coil winds in x and y.
#include <algorithm>
#include <cmath>

#include "engine/math/Types.h"

namespace RopeNamespace {

class CPoint {
 public:
  float r = 0;    // radius
  float phi = 0;  // angle, radians
  float z = 0;    // distance along the rope

  CPoint() = default;
  CPoint(float radius, float angle, float along) : r(radius), phi(angle), z(along) {}

  float x() const { return r * std::cos(phi); }
  float y() const { return r * std::sin(phi); }
  engine::Vector3 ToVector3() const { return engine::Vector3(x(), y(), z); }
  // The same point with the coil pulled in by progress (1: on the axis).
  CPoint decreaseR(float progress) const { return CPoint(r * (1 - progress), phi, z); }
  void SetR(float radius) { r = std::max(radius, 0.0f); }
};

}  // namespace RopeNamespace
