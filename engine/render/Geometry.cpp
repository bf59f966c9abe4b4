/*
 * Overlaps pixel rectangles, extracts frustum planes from a matrix and tests boxes against them.
 */
#include "engine/render/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Frustum FrustumFromMatrix(const Matrix4x4& m) {
  // Rows of the matrix (GLM is column-major).
  auto row = [&](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Each sum or difference is one clip-space limit: r3 + r0 keeps x >= -w, r3 - r0 keeps x <= w.
  const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    const Vector3 n(raw[i]);
    const float len = glm::length(n);
    f[i] = len > 0 ? Plane(n / len, raw[i].w / len) : Plane(n, raw[i].w);
  }
  return f;
}

bool TestPlanesAABB(const Frustum& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    // The box's corner furthest along the plane's normal.
    const float r = glm::dot(b.extents, glm::abs(p.normal));
    // Centre distance -3 with reach 2 is rejected, -1 with reach 2 is kept. A box outside near a
    // frustum corner can still pass.
    if (p.GetDistanceToPoint(b.center) + r < 0) return false;
  }
  return true;
}

}  // namespace engine::render
