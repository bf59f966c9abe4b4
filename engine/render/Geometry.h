#pragma once
// Pixel rectangles and the frustum tests cameras and renderers use.
#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/Types.h"

#include <array>

namespace engine::render {

// A rectangle in pixels: x, y of its bottom-left corner, width, height.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // The overlap of two rectangles (zero-sized when they do not meet).
  ScreenRect Intersect(const ScreenRect& o) const;
  bool operator==(const ScreenRect&) const = default;
};

// The engine's shapes, under the names the render side uses.
using engine::Bounds;
using engine::Plane;
using engine::Ray;

// Six planes facing inward: left, right, bottom, top, near, far.
using Frustum = std::array<Plane, 6>;
// Planes of a view-projection matrix (any GL-style matrix with -1..1 depth).
Frustum FrustumFromMatrix(const Matrix4x4& viewProjection);
// True when the box is at least partly inside all six planes.
bool TestPlanesAABB(const Frustum& planes, const Bounds& bounds);

}  // namespace engine::render
