/*
 * Tests points and rectangles against each other and converts points to and from shares of a
 * rectangle. The tests sort the edges first; the conversions use them as stored, so with a
 * negative width share 0 is still x and 1 is x + width.
 */
#include "engine/math/Rect.h"

#include <algorithm>

#include "engine/math/Scalar.h"

namespace engine {

namespace {
Rect Ordered(const Rect& r) {
  return Rect::MinMaxRect(std::min(r.xMin(), r.xMax()), std::min(r.yMin(), r.yMax()), std::max(r.xMin(), r.xMax()),
                          std::max(r.yMin(), r.yMax()));
}
}  // namespace

bool Rect::Contains(const Vector2& p) const {
  const Rect r = Ordered(*this);
  return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax();
}

bool Rect::Overlaps(const Rect& other) const {
  const Rect a = Ordered(*this), b = Ordered(other);
  return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

Vector2 Rect::PointToNormalized(const Vector2& p) const {
  // A zero width or height gives share 0.
  return {math::InverseLerp(x, xMax(), p.x), math::InverseLerp(y, yMax(), p.y)};
}

Vector2 Rect::NormalizedToPoint(const Vector2& n) const {
  return {math::LerpUnclamped(x, xMax(), n.x), math::LerpUnclamped(y, yMax(), n.y)};
}

}  // namespace engine
