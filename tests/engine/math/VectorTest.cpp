/*
 * Checks the vector helpers: normalising, angles, projections, stepping and damping in two and
 * three dimensions. The inputs favour cases where a direct formula breaks down, such as zero or
 * opposite vectors, tiny angles and a target already reached. Exact equality is used where a
 * result must be exactly zero or unchanged, and tolerances elsewhere.
 */
#include <gtest/gtest.h>

#include "Near.h"

namespace m = engine::math;
using engine::Vector2;
using engine::Vector3;
using math_test::Near;

namespace {

// The cut-off for three dimensions lies between 9e-6 and 2e-5. Below it the result is exactly
// zero, which callers can test for.
TEST(Normalize, VectorsShorterThanTheThresholdHaveNoDirection) {
  EXPECT_EQ(m::Normalize(Vector3(9e-6f, 0, 0)), Vector3(0, 0, 0));
  EXPECT_EQ(m::Normalize(Vector3(0, 0, 0)), Vector3(0, 0, 0));  // no NaN
  EXPECT_TRUE(Near(m::Normalize(Vector3(2e-5f, 0, 0)), Vector3(1, 0, 0)));
  EXPECT_EQ(m::Normalize(Vector2(0, 5e-6f)), Vector2(0, 0));
}

TEST(Angle, IsPreciseForSmallAnglesAndZeroForZeroVectors) {
  const float r = 0.01f * m::Deg2Rad;
  // The cosine of 0.01 degrees differs from 1 by only 1.5e-8, which a float rounds away, so an arc
  // cosine of the dot product would give 0.
  EXPECT_NEAR(m::Angle(Vector3(1, 0, 0), Vector3(std::cos(r), std::sin(r), 0)), 0.01f, 1e-4f);
  EXPECT_NEAR(m::Angle(Vector3(1, 0, 0), Vector3(-1, 0, 0)), 180.0f, 1e-3f);
  EXPECT_EQ(m::Angle(Vector3(0, 0, 0), Vector3(1, 0, 0)), 0.0f);
  EXPECT_NEAR(m::Angle(Vector2(1, 0), Vector2(0, -3)), 90.0f, 1e-4f);
}

TEST(SignedAngle, IsPositiveForTheYawDirection) {
  EXPECT_NEAR(m::SignedAngle(m::Forward(), m::Right(), m::Up()), 90.0f, 1e-4f);
  EXPECT_NEAR(m::SignedAngle(m::Forward(), m::Left(), m::Up()), -90.0f, 1e-4f);
  // In two dimensions there is no axis argument, and the turn from +x to +y is positive.
  EXPECT_NEAR(m::SignedAngle(Vector2(1, 0), Vector2(0, 1)), 90.0f, 1e-4f);
  EXPECT_NEAR(m::SignedAngle(Vector2(1, 0), Vector2(0, -1)), -90.0f, 1e-4f);
}

TEST(Projections, SplitAVectorAlongAndAcrossANormal) {
  const Vector3 v(3, 4, 5), n(0, 2, 0);
  // The normal has length 2, and the projection must not depend on that. This part and the one in
  // the plane add up to v.
  EXPECT_TRUE(Near(m::Project(v, n), Vector3(0, 4, 0)));
  EXPECT_TRUE(Near(m::ProjectOnPlane(v, n), Vector3(3, 0, 5)));
  EXPECT_TRUE(Near(m::Project(v, Vector3(0, 0, 0)), Vector3(0, 0, 0)));
  EXPECT_TRUE(Near(m::Reflect(Vector3(1, -1, 0), m::Up()), Vector3(1, 1, 0)));
}

TEST(ClampMagnitude, ShortensOnlyLongVectors) {
  // The length is 5, so the vector is halved and keeps its direction.
  EXPECT_TRUE(Near(m::ClampMagnitude(Vector3(3, 0, 4), 2.5f), Vector3(1.5f, 0, 2)));
  EXPECT_TRUE(Near(m::ClampMagnitude(Vector3(0.3f, 0, 0.4f), 2.5f), Vector3(0.3f, 0, 0.4f)));
}

TEST(MoveTowards, StepsAlongTheLineAndStopsOnTheTarget) {
  EXPECT_TRUE(Near(m::MoveTowards(Vector3(0, 0, 0), Vector3(0, 0, 10), 3), Vector3(0, 0, 3)));
  EXPECT_TRUE(Near(m::MoveTowards(Vector3(0, 0, 9), Vector3(0, 0, 10), 3), Vector3(0, 0, 10)));
  // No distance and no allowed step: dividing by the distance here would give NaN.
  EXPECT_EQ(m::MoveTowards(Vector3(1, 1, 1), Vector3(1, 1, 1), 0), Vector3(1, 1, 1));
}

TEST(RotateTowards, TurnsByRadiansAndChangesLengthByTheLimit) {
  // Angle and length have separate limits: the direction turns 30 of the 90 degrees, and the
  // length grows by 1 from 2 toward 6.
  const Vector3 r = m::RotateTowards(Vector3(0, 0, 2), Vector3(6, 0, 0), 30 * m::Deg2Rad, 1);
  EXPECT_NEAR(m::Angle(Vector3(0, 0, 1), r), 30.0f, 1e-3f);
  EXPECT_NEAR(m::Magnitude(r), 3.0f, 1e-4f);
  EXPECT_TRUE(Near(m::RotateTowards(Vector3(0, 0, 2), Vector3(6, 0, 0), 10, 10), Vector3(6, 0, 0)));
  // Opposite directions still turn (about some perpendicular axis).
  const Vector3 back = m::RotateTowards(Vector3(0, 0, 1), Vector3(0, 0, -1), 90 * m::Deg2Rad, 0);
  // Only the angle is checked, as the axis of the turn is free.
  EXPECT_NEAR(m::Angle(Vector3(0, 0, 1), back), 90.0f, 1e-3f);
}

TEST(Slerp, InterpolatesDirectionAndLength) {
  // The direction turns half of 90 degrees while the length blends linearly: (1 + 3) / 2 = 2.
  const Vector3 s = m::Slerp(Vector3(0, 0, 1), Vector3(3, 0, 0), 0.5f);
  EXPECT_NEAR(m::Angle(Vector3(0, 0, 1), s), 45.0f, 1e-3f);
  EXPECT_NEAR(m::Magnitude(s), 2.0f, 1e-4f);
}

TEST(SmoothDamp, PointsApproachWithoutPassingTheTarget) {
  const Vector3 target(10, 0, 5);
  // Already moving fast toward the target: without the landing rule it would pass it.
  Vector3 x(0, 0, 0), v = m::Normalize(target) * 200.0f;
  for (int i = 0; i < 300; ++i) {
    const Vector3 prev = x;
    x = m::SmoothDamp(x, target, v, 0.4f, m::Infinity, 0.02f);
    ASSERT_LE(m::Distance(x, target), m::Distance(prev, target) + 1e-5f);
    // The dot product turns positive once x lies beyond the target as seen from the previous
    // point. The distance check alone would miss a small overshoot.
    ASSERT_LE(m::Dot(target - prev, x - target), 0.0f) << "overshot at step " << i;
  }
  EXPECT_TRUE(Near(x, target, 1e-3f));
  // A speed limit bounds the step.
  Vector3 y(0, 0, 0), w(0, 0, 0);
  for (int i = 0; i < 100; ++i) y = m::SmoothDamp(y, Vector3(100, 0, 0), w, 1.0f, 2.0f, 0.02f);
  // w is the velocity left by the last step; the factor leaves two percent of slack over the limit
  // of 2.
  EXPECT_LE(m::Magnitude(w), 2.0f * 1.02f);
}

}  // namespace
