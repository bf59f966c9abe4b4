/*
 * Tests flat segments against each other and against a rectangle's edges, and rescales vectors.
 * LineIntersectionRect passes the four edges one by one to Intersects and returns the first hit,
 * so the edge order decides at a corner. Nothing is kept between calls.
 */
#include "core/FastMath.h"

#include <cmath>

namespace Game::Tools {

using engine::Vector3;

bool FastMath::Intersects(const Vector3& a1, const Vector3& a2, const Vector3& b1, const Vector3& b2,
                          Vector3& intersection) {
  intersection = Vector3(0, 0, 0);
  const Vector3 b = a2 - a1;
  const Vector3 d = b2 - b1;
  const float denominator = b.x * d.y - b.y * d.x;
  if (denominator == 0) return false;
  const Vector3 c = b1 - a1;
  // Solves a1 + t*b = b1 + u*d with 2D cross products. For (0,0)-(4,0) and (1,-1)-(1,1) the
  // denominator is 8, t = 2/8 = 0.25 and u = 4/8 = 0.5, so they cross at (1,0).
  const float t = (c.x * d.y - c.y * d.x) / denominator;
  if (t < 0 || t > 1) return false;
  const float u = (c.x * b.y - c.y * b.x) / denominator;
  if (u < 0 || u > 1) return false;
  intersection = a1 + t * b;
  return true;
}

Vector3 FastMath::LineIntersectionRect(const Vector3& start, const Vector3& end, const engine::Rect& rect) {
  const Vector3 corners[4][2] = {
      {{rect.xMax(), rect.yMin(), 0}, {rect.xMax(), rect.yMax(), 0}},
      {{rect.xMin(), rect.yMin(), 0}, {rect.xMin(), rect.yMax(), 0}},
      {{rect.xMin(), rect.yMax(), 0}, {rect.xMax(), rect.yMax(), 0}},
      {{rect.xMin(), rect.yMin(), 0}, {rect.xMax(), rect.yMin(), 0}},
  };
  Vector3 hit;
  for (const auto& edge : corners)
    if (Intersects(start, end, edge[0], edge[1], hit)) return hit;
  return Vector3(0, 0, 0);
}

bool FastMath::PointInRect(const Vector3& p, const engine::Rect& rect) {
  return p.x >= rect.xMin() && p.x <= rect.xMax() && p.y >= rect.yMin() && p.y <= rect.yMax();
}

Vector3 FastMath::SetVectorLength(const Vector3& vector, float size) {
  const float length = std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
  // A zero vector has no direction to stretch, and its length cannot be a divisor.
  if (length == 0) return Vector3(0, 0, 0);
  return vector * (size / length);
}

}  // namespace Game::Tools
