#pragma once
// Flat 2D geometry in x and y for placing marks on the edge of the visible
// rectangle; z is ignored by the tests and carried from the inputs.
#include "engine/math/Rect.h"
#include "engine/math/Types.h"

namespace Game::Tools {

class FastMath {
 public:
  // The crossing of the segments a1-a2 and b1-b2, ends included; parallel and
  // collinear segments never cross. `intersection` is zero whenever the result is false.
  static bool Intersects(const engine::Vector3& a1, const engine::Vector3& a2, const engine::Vector3& b1,
                         const engine::Vector3& b2, engine::Vector3& intersection);
  // The first edge the segment crosses, tried right, left, top, bottom; zero when none.
  static engine::Vector3 LineIntersectionRect(const engine::Vector3& start, const engine::Vector3& end,
                                              const engine::Rect& rect);
  // Border included.
  static bool PointInRect(const engine::Vector3& viewportPos, const engine::Rect& rect);
  static engine::Vector3 SetVectorLength(const engine::Vector3& vector, float size);
};

}  // namespace Game::Tools
