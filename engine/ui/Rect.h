#pragma once
// Rectangles of the UI are the engine's rectangles; a few helpers the layout needs.
#include <algorithm>

#include "engine/math/Rect.h"

namespace engine::ui {

using engine::Rect;

inline Rect RectFromMinMax(Vector2 min, Vector2 max) { return Rect::MinMaxRect(min.x, min.y, max.x, max.y); }
// The overlap of two rectangles (zero-sized where they do not meet).
inline Rect Intersection(const Rect& a, const Rect& b) {
  const Vector2 lo = glm::max(a.min(), b.min()), hi = glm::max(lo, glm::min(a.max(), b.max()));
  return RectFromMinMax(lo, hi);
}

// 0 = horizontal (width, x), 1 = vertical (height, y).
enum class Axis { Horizontal = 0, Vertical = 1 };

}  // namespace engine::ui
