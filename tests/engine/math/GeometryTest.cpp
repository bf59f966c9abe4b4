/*
 * Pins down the edge rules of rectangles, boxes, rays and planes: which borders count as inside,
 * what touching shapes do, and what ray queries report for hits, misses and parallel rays. Each
 * test builds small shapes whose answers can be worked out by hand. Computed vectors are mostly
 * compared through Near, while results that must be exact use plain equality.
 */
#include <gtest/gtest.h>

#include "Near.h"

namespace m = engine::math;
using engine::Bounds;
using engine::Plane;
using engine::Ray;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using math_test::Near;

namespace {

// The minimum edges belong to the rectangle and the maximum edges do not, so x = 10 is in right
// only and y = 5 is outside left.
TEST(Rect, ContainsIsHalfOpenSoNeighboursNeverShareAPoint) {
  const Rect left{0, 0, 10, 5}, right{10, 0, 10, 5};
  EXPECT_TRUE(left.Contains(Vector2(0, 0)));
  EXPECT_TRUE(left.Contains(Vector2(9.99f, 4.99f)));
  EXPECT_FALSE(left.Contains(Vector2(10, 2)));
  EXPECT_TRUE(right.Contains(Vector2(10, 2)));
  EXPECT_FALSE(left.Contains(Vector2(5, 5)));
  EXPECT_TRUE((Rect{10, 0, -10, 5}.Contains(Vector2(5, 2))));  // negative size reads as its mirror
}

TEST(Rect, OverlapIgnoresTouchingEdges) {
  const Rect a{0, 0, 10, 5};
  EXPECT_FALSE(a.Overlaps(Rect{10, 0, 5, 5}));
  EXPECT_TRUE(a.Overlaps(Rect{9, 4, 5, 5}));
  EXPECT_FALSE(a.Overlaps(Rect{0, 6, 5, 5}));
}

TEST(Rect, EdgesAndNormalisedPoints) {
  Rect r = Rect::MinMaxRect(2, 3, 12, 8);
  EXPECT_EQ(r, (Rect{2, 3, 10, 5}));
  // Moving the left edge from 2 to 0 widens the rectangle from 10 to 12. The checks below use this
  // new shape, x 0..12 and y 3..8.
  r.SetXMin(0);
  EXPECT_EQ(r.xMax(), 12.0f);  // the far edge stays
  EXPECT_EQ(r.width, 12.0f);
  EXPECT_EQ(r.PointToNormalized(Vector2(6, 5.5f)), Vector2(0.5f, 0.5f));
  // Points outside are clamped to 0..1 on each axis.
  EXPECT_EQ(r.PointToNormalized(Vector2(20, -1)), Vector2(1, 0));
  // x = 0 + 0.25 * 12 = 3 and y = 3 + 1 * 5 = 8.
  EXPECT_EQ(r.NormalizedToPoint(Vector2(0.25f, 1)), Vector2(3, 8));
}

TEST(Bounds, EncapsulateGrowsToHoldPointsAndBoxes) {
  Bounds b = Bounds::FromMinMax(Vector3(0, 0, 0), Vector3(2, 2, 2));
  b.Encapsulate(Vector3(-1, 3, 1));
  EXPECT_TRUE(Near(b.min(), Vector3(-1, 0, 0)));
  EXPECT_TRUE(Near(b.max(), Vector3(2, 3, 2)));
  // This box spans (4, -1, -1) to (6, 1, 1), so it lowers the minimum in y and z and raises the
  // maximum only in x.
  b.Encapsulate(Bounds::FromCenterSize(Vector3(5, 0, 0), Vector3(2, 2, 2)));
  EXPECT_TRUE(Near(b.min(), Vector3(-1, -1, -1)));
  EXPECT_TRUE(Near(b.max(), Vector3(6, 3, 2)));
  // The amount is added to the whole size, so each face moves out by half of it, here 1.
  b.Expand(2);
  EXPECT_TRUE(Near(b.max(), Vector3(7, 4, 3)));
}

TEST(Bounds, FacesCountAsInside) {
  const Bounds b = Bounds::FromMinMax(Vector3(0, 0, 0), Vector3(2, 2, 2));
  EXPECT_TRUE(b.Contains(Vector3(2, 2, 2)));
  EXPECT_TRUE(b.Contains(Vector3(0, 1, 1)));
  EXPECT_FALSE(b.Contains(Vector3(2.001f, 1, 1)));
  // Boxes that share only a face do intersect, unlike rectangles, where touching edges do not
  // overlap.
  EXPECT_TRUE(b.Intersects(Bounds::FromMinMax(Vector3(2, 0, 0), Vector3(3, 1, 1))));
  EXPECT_FALSE(b.Intersects(Bounds::FromMinMax(Vector3(2.1f, 0, 0), Vector3(3, 1, 1))));
}

TEST(Bounds, ClosestPointAndDistance) {
  const Bounds b = Bounds::FromMinMax(Vector3(0, 0, 0), Vector3(2, 2, 2));
  // Each axis is clamped by itself: x 5 becomes 2, y stays 1, z -3 becomes 0. The squared distance
  // below is then 9 + 0 + 9 = 18.
  EXPECT_TRUE(Near(b.ClosestPoint(Vector3(5, 1, -3)), Vector3(2, 1, 0)));
  EXPECT_TRUE(Near(b.ClosestPoint(Vector3(1, 1.5f, 0.5f)), Vector3(1, 1.5f, 0.5f)));
  EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(5, 1, -3)), 18.0f);
  EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(1, 1, 1)), 0.0f);
}

TEST(Bounds, IntersectRay) {
  const Bounds b = Bounds::FromMinMax(Vector3(0, 0, 0), Vector3(2, 2, 2));
  float d = -1;
  // The direction has length 3, yet the result is 5 and not 5/3: distances are in world units
  // because Ray normalises its direction.
  EXPECT_TRUE(b.IntersectRay(Ray(Vector3(-5, 1, 1), Vector3(3, 0, 0)), d));
  EXPECT_NEAR(d, 5.0f, 1e-5f);
  EXPECT_TRUE(b.IntersectRay(Ray(Vector3(1, 1, 1), Vector3(0, 1, 0)), d));
  EXPECT_EQ(d, 0.0f);                                                       // starting inside
  EXPECT_FALSE(b.IntersectRay(Ray(Vector3(-5, 1, 1), Vector3(-1, 0, 0))));  // pointing away
  EXPECT_FALSE(b.IntersectRay(Ray(Vector3(-5, 3, 1), Vector3(1, 0, 0))));   // parallel, outside the slab
  // The diagonal ray meets the box at the edge point (0, 0, 1), entering the x and y slabs at the
  // same distance.
  EXPECT_TRUE(b.IntersectRay(Ray(Vector3(-1, -1, 1), Vector3(1, 1, 0)), d));
  EXPECT_NEAR(d, std::sqrt(2.0f), 1e-5f);
}

TEST(Bounds, TransformedHoldsTheRotatedBox) {
  // The second vector holds half sizes. A quarter turn about y swaps x and z, so (1, 0.5, 2)
  // becomes (2, 0.5, 1), and the translation moves only the centre.
  const Bounds b{Vector3(0, 0, 0), Vector3(1, 0.5f, 2)};
  const Bounds t = b.Transformed(m::TRS(Vector3(10, 0, 0), m::Euler(0, 90, 0), Vector3(1, 1, 1)));
  EXPECT_TRUE(Near(t.center, Vector3(10, 0, 0)));
  EXPECT_TRUE(Near(t.extents, Vector3(2, 0.5f, 1)));
}

TEST(Ray, DirectionIsUnitLength) {
  const Ray r(Vector3(1, 0, 0), Vector3(0, 0, 4));
  EXPECT_TRUE(Near(r.direction, Vector3(0, 0, 1)));
  EXPECT_TRUE(Near(r.GetPoint(2), Vector3(1, 0, 2)));
}

TEST(Plane, DistancesSidesAndRaycasts) {
  const Plane p(m::Up(), Vector3(0, 2, 0));
  // distance is minus the dot product of the normal and a point on the plane, so a point's signed
  // distance is dot(normal, point) + distance: 5 - 2 = 3.
  EXPECT_FLOAT_EQ(p.distance, -2.0f);
  EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3(4, 5, 1)), 3.0f);
  EXPECT_TRUE(p.GetSide(Vector3(0, 3, 0)));
  EXPECT_FALSE(p.SameSide(Vector3(0, 3, 0), Vector3(0, 1, 0)));
  EXPECT_TRUE(Near(p.ClosestPointOnPlane(Vector3(4, 5, 1)), Vector3(4, 2, 1)));
  float enter = 0;
  EXPECT_TRUE(p.Raycast(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), enter));
  EXPECT_FLOAT_EQ(enter, 3.0f);
  // A miss still writes enter, so callers must test the return value and not the number.
  EXPECT_FALSE(p.Raycast(Ray(Vector3(0, 5, 0), Vector3(0, 1, 0)), enter));
  EXPECT_FLOAT_EQ(enter, -3.0f);  // behind the ray
  EXPECT_FALSE(p.Raycast(Ray(Vector3(0, 5, 0), Vector3(1, 0, 0)), enter));
  EXPECT_EQ(enter, 0.0f);  // parallel
}

TEST(Plane, AScaledEquationIsTheSamePlane) {
  // Dividing both normal and distance by the normal's length 2 gives y + 2 = 0.
  const Plane p(Vector3(0, 2, 0), 4);  // 2y + 4 = 0: y = -2
  EXPECT_TRUE(Near(p.normal, Vector3(0, 1, 0)));
  EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3(0, -2, 0)), 0.0f);
  // The order of the points decides the facing: (b - a) x (c - a) is (0, 0, 1) x (1, 0, 0) = +y.
  const Plane three(Vector3(0, 1, 0), Vector3(0, 1, 1), Vector3(1, 1, 0));
  EXPECT_TRUE(Near(three.normal, Vector3(0, 1, 0)));
  EXPECT_FLOAT_EQ(three.GetDistanceToPoint(Vector3(5, 4, 5)), 3.0f);
  EXPECT_TRUE(Near(three.Flipped().normal, Vector3(0, -1, 0)));
}

}  // namespace
