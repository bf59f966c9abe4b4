/*
 * Builds planes with a unit normal and answers side and ray queries. GetDistanceToPoint yields a
 * true length only because the normal is unit.
 */
#include "engine/math/Plane.h"

#include <cmath>

#include "engine/math/Vectors.h"

namespace engine {

Plane::Plane(const Vector3& n, float d) {
  const float m = glm::length(n);
  if (m > math::kNormalizeEpsilon) {
    normal = n / m;
    // Scaled with the normal: (0, 2, 0) with d = -4 becomes (0, 1, 0) with -2, still y = 2.
    distance = d / m;
  } else {
    normal = Vector3(0, 0, 0);
    distance = 0;
  }
}

Plane::Plane(const Vector3& n, const Vector3& point) : normal(math::Normalize(n)), distance(-glm::dot(normal, point)) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(math::Normalize(glm::cross(b - a, c - a))), distance(-glm::dot(normal, a)) {}

bool Plane::SameSide(const Vector3& a, const Vector3& b) const {
  const float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
  // A point on the plane counts as negative, as in GetSide.
  return (da > 0 && db > 0) || (da <= 0 && db <= 0);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float vdot = glm::dot(ray.direction, normal);
  const float ndot = -glm::dot(ray.origin, normal) - distance;
  if (std::abs(vdot) < 1e-6f) {
    enter = 0;
    return false;
  }
  enter = ndot / vdot;
  return enter > 0;
}

}  // namespace engine
