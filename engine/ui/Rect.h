#pragma once
// A 2D rectangle: x, y of its minimum corner, width and height.
#include "engine/math/Types.h"

#include <algorithm>

namespace engine::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool Overlaps(const Rect& o) const { return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax(); }
  Rect Intersect(const Rect& o) const {
    const Vector2 lo = glm::max(min(), o.min()), hi = glm::max(lo, glm::min(max(), o.max()));
    return MinMax(lo, hi);
  }
  bool operator==(const Rect&) const = default;
};

// 0 = horizontal (width, x), 1 = vertical (height, y).
enum class Axis { Horizontal = 0, Vertical = 1 };

}  // namespace engine::ui
