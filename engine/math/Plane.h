#pragma once
// A plane: the points p with dot(normal, p) + distance = 0. The side the normal
// points to is the positive side.
#include "engine/math/Ray.h"
#include "engine/math/Types.h"

namespace engine {

struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;

  Plane() = default;
  // The equation n.p + d = 0 scaled to a unit normal: the same plane, whatever |n|.
  Plane(const Vector3& n, float d);
  Plane(const Vector3& n, const Vector3& point);
  // Through three points, facing the side from which a, b, c run clockwise.
  Plane(const Vector3& a, const Vector3& b, const Vector3& c);

  float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
  bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0; }
  bool SameSide(const Vector3& a, const Vector3& b) const;
  Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
  Plane Flipped() const { return {-normal, -distance}; }
  // Distance along the ray to the plane. False when the ray runs parallel or the
  // plane lies behind it; enter is then 0 (parallel) or the negative distance.
  bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace engine
