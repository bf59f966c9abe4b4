/*
 * Implements the box's growing, containment, distance, ray and transform operations. Most work on
 * the corners from min() and max(), and growing turns new corners back into centre and extents
 * through SetMinMax.
 */
#include "engine/math/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// A default box is the single point at the origin, so growing one takes in the origin too.
void Bounds::Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& b) { SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }

bool Bounds::Contains(const Vector3& p) const {
  const Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  const Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
  return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const { return glm::clamp(p, min(), max()); }

float Bounds::SqrDistance(const Vector3& p) const {
  const Vector3 d = p - ClosestPoint(p);
  return glm::dot(d, d);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slabs: the ray is inside the box while it is inside all three slabs at once.
  float tmin = 0.0f, tmax = std::numeric_limits<float>::infinity();
  const Vector3 lo = min(), hi = max();
  for (int i = 0; i < 3; ++i) {
    // Almost parallel to this slab: the division is skipped, and the ray misses unless it starts
    // between the two faces.
    if (std::abs(ray.direction[i]) < 1e-12f) {
      if (ray.origin[i] < lo[i] || ray.origin[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - ray.origin[i]) / ray.direction[i];
    float t2 = (hi[i] - ray.origin[i]) / ray.direction[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // A zero direction passes all three parallel tests when the origin is inside, so it is refused
  // here.
  if (ray.direction == Vector3(0, 0, 0)) return false;
  // Measured in lengths of the direction: a face 4 units ahead gives 2 for direction (2,0,0).
  distance = tmin;
  return true;
}

Bounds Bounds::Transformed(const Matrix4x4& m) const {
  const Vector3 c = Vector3(m * Vector4(center, 1.0f));
  Vector3 e(0);
  // Absolute values add up each axis's largest reach: extents (1,2,3) turned 90 degrees about z
  // become (2,1,3).
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) e[row] += std::abs(m[col][row]) * extents[col];
  return {c, e};
}

}  // namespace engine
