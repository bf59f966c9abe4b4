#pragma once
// A half-line: an origin and a unit direction.
#include "engine/math/Types.h"

namespace engine {

struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};

  Ray() = default;
  // The direction is normalised (a zero direction stays zero: such a ray hits nothing).
  Ray(const Vector3& origin, const Vector3& direction);
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
