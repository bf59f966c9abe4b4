#pragma once
// An axis-aligned box: a centre and extents (half the size). Contains and
// Intersects count the faces as inside.
#include "engine/math/Ray.h"
#include "engine/math/Types.h"

namespace engine {

struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};

  static Bounds FromCenterSize(const Vector3& center, const Vector3& size) { return {center, size * 0.5f}; }
  static Bounds FromMinMax(const Vector3& min, const Vector3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetSize(const Vector3& size) { extents = size * 0.5f; }
  void SetMinMax(const Vector3& min, const Vector3& max) { *this = FromMinMax(min, max); }

  // Grows to hold the point or the box.
  void Encapsulate(const Vector3& p);
  void Encapsulate(const Bounds& b);
  // Grows by `amount` in total along every axis (half on each side).
  void Expand(float amount) { extents += Vector3(amount * 0.5f); }

  bool Contains(const Vector3& p) const;
  bool Intersects(const Bounds& b) const;
  // The point of the box nearest to p (p itself when inside).
  Vector3 ClosestPoint(const Vector3& p) const;
  float SqrDistance(const Vector3& p) const;
  // Distance along the ray to the box (0 when the ray starts inside); false on a miss.
  bool IntersectRay(const Ray& ray, float& distance) const;
  bool IntersectRay(const Ray& ray) const {
    float d;
    return IntersectRay(ray, d);
  }
  // The box around this box after a transform (world bounds of a local box).
  Bounds Transformed(const Matrix4x4& m) const;

  bool operator==(const Bounds&) const = default;
};

}  // namespace engine
