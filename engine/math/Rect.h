#pragma once
// An axis-aligned 2D rectangle: position (its minimum corner) and size.
#include "engine/math/Types.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 min() const { return {xMin(), yMin()}; }
  Vector2 max() const { return {xMax(), yMax()}; }
  // Moving one edge keeps the opposite edge where it is.
  void SetXMin(float v) {
    width += x - v;
    x = v;
  }
  void SetYMin(float v) {
    height += y - v;
    y = v;
  }
  void SetXMax(float v) { width = v - x; }
  void SetYMax(float v) { height = v - y; }
  void SetCenter(const Vector2& c) {
    x = c.x - width * 0.5f;
    y = c.y - height * 0.5f;
  }

  // Half-open (min edges in, max edges out), so rectangles that share an edge never
  // both hold a point. A rectangle with a negative size is read as its mirror.
  bool Contains(const Vector2& p) const;
  // True when the interiors overlap; touching edges do not count.
  bool Overlaps(const Rect& other) const;
  // p as 0..1 shares of the rectangle (clamped) and back.
  Vector2 PointToNormalized(const Vector2& p) const;
  Vector2 NormalizedToPoint(const Vector2& n) const;

  bool operator==(const Rect&) const = default;
};

}  // namespace engine
