/*
 * Fixes the rotation conventions and checks that conversions between quaternions, Euler angles,
 * axis and angle, and matrices agree with them. Rotations are compared through SameRotation or by
 * the vectors they turn, because one rotation can be written with either quaternion sign and with
 * several sets of angles. Two table-driven suites send angles through Euler and back: one expects
 * the same angles, the other only the same rotation.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "Near.h"
#include "tests/testing/CaseName.h"

namespace m = engine::math;
using engine::Quaternion;
using engine::Vector3;
using math_test::Near;
using math_test::SameRotation;

namespace {

// The constructor lets the tables list plain numbers, and a type of its own gives the rows their
// own PrintTo.
struct Angles {
  Vector3 e;
  Angles(float x, float y, float z) : e(x, y, z) {}
};
void PrintTo(const Angles& a, std::ostream* os) { *os << "(" << a.e.x << ", " << a.e.y << ", " << a.e.z << ")"; }

class EulerRoundTrip : public ::testing::TestWithParam<Angles> {};

// Pitch within -90..90 reads back as given (wrapped into 0..360).
TEST_P(EulerRoundTrip, ReadsBackTheSameAngles) {
  const Vector3 e = GetParam().e;
  const Vector3 back = m::EulerAngles(m::Euler(e));
  for (int i = 0; i < 3; ++i) {
    // The input is wrapped before comparing because the angles read back lie in 0..360: -10 is
    // expected as 350.
    const float want = m::Repeat(e[i], 360.0f);
    // Compared around the circle, so 359.999 counts as close to 0.
    EXPECT_NEAR(m::DeltaAngle(back[i], want), 0.0f, 0.01f) << "axis " << i;
    EXPECT_GE(back[i], 0.0f);
    EXPECT_LT(back[i], 360.0f);
  }
}

// Pitch 350 and 275 are -10 and -85 after wrapping, so they belong to the range that reads back
// unchanged.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(Angles(0, 0, 0), Angles(10, 20, 30), Angles(350, 45, 0),
                                           Angles(30, 200, 300), Angles(-10, -90, 0), Angles(80, 359, 1),
                                           Angles(275, 10, 170)),
                         [](const auto& info) {
                           return testing_support::CaseName(info.param.e.x, info.param.e.y, info.param.e.z);
                         });

class EulerSameRotation : public ::testing::TestWithParam<Angles> {};

// Beyond +-90 of pitch, and straight up or down (gimbal lock), the angles read
// back differ but must give the same rotation, with finite numbers in 0..360.
TEST_P(EulerSameRotation, ReadsBackAnEquivalentRotation) {
  const Quaternion q = m::Euler(GetParam().e);
  const Vector3 back = m::EulerAngles(q);
  for (int i = 0; i < 3; ++i) {
    // Stops at a NaN or infinity, which would make the later comparisons meaningless.
    ASSERT_TRUE(std::isfinite(back[i]));
    EXPECT_GE(back[i], 0.0f);
    EXPECT_LT(back[i], 360.0f);
  }
  // Only the rotation can be compared: (120, 30, 60), for example, is the same rotation as (60,
  // 210, 240).
  EXPECT_TRUE(SameRotation(m::Euler(back), q));
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerSameRotation,
                         ::testing::Values(Angles(90, 0, 0), Angles(90, 30, 40), Angles(270, 10, 20),
                                           Angles(-90, 45, 0), Angles(89.999f, 10, 20), Angles(120, 30, 60),
                                           Angles(180, 0, 180)),
                         [](const auto& info) {
                           return testing_support::CaseName(info.param.e.x, info.param.e.y, info.param.e.z);
                         });

TEST(Conventions, YawTurnsTowardPlusXAndPitchLooksDown) {
  // Forward is +z, so a positive yaw of 90 turns it to +x.
  EXPECT_TRUE(Near(m::Euler(0, 90, 0) * m::Forward(), Vector3(1, 0, 0)));
  EXPECT_TRUE(Near(m::Euler(0, -90, 0) * m::Forward(), Vector3(-1, 0, 0)));
  EXPECT_LT((m::Euler(30, 0, 0) * m::Forward()).y, 0.0f);
  // z is applied first, then x, then y.
  EXPECT_TRUE(SameRotation(m::Euler(10, 20, 30), m::Euler(0, 20, 0) * m::Euler(10, 0, 0) * m::Euler(0, 0, 30)));
}

TEST(LookRotation, FacesTheDirectionWithYawAndPitchInTheConventions) {
  EXPECT_NEAR(m::EulerAngles(m::LookRotation(Vector3(1, 0, 0))).y, 90.0f, 1e-3f);
  // One unit down for one unit forward is a pitch of +45, as positive pitch looks down.
  const Vector3 down45 = m::EulerAngles(m::LookRotation(Vector3(0, -1, 1)));
  EXPECT_NEAR(down45.x, 45.0f, 1e-3f);
  // A yaw of zero may read back as just under 360, so the difference is taken around the circle.
  EXPECT_NEAR(m::DeltaAngle(down45.y, 0), 0.0f, 1e-3f);
  const Quaternion q = m::LookRotation(Vector3(3, 1, -2), Vector3(0, 1, 0));
  EXPECT_TRUE(Near(q * m::Forward(), m::Normalize(Vector3(3, 1, -2))));
  EXPECT_GT((q * m::Up()).y, 0.0f);              // stays upright
  // A horizontal right vector alone would also allow an upside-down view; the check on up rules
  // that out.
  EXPECT_NEAR((q * m::Right()).y, 0.0f, 1e-5f);  // no roll
}

TEST(LookRotation, DegenerateInputsGiveUsableRotations) {
  EXPECT_TRUE(SameRotation(m::LookRotation(Vector3(0, 0, 0)), m::Identity()));
  // Looking straight up leaves the sideways axis undefined, as forward and up are parallel. The
  // result must still face the direction, and its pitch of -90 reads back as 270.
  const Quaternion up = m::LookRotation(Vector3(0, 5, 0));
  EXPECT_TRUE(Near(up * m::Forward(), Vector3(0, 1, 0)));
  EXPECT_NEAR(m::EulerAngles(up).x, 270.0f, 1e-2f);
  EXPECT_TRUE(Near(m::LookRotation(Vector3(0, -1, 0)) * m::Forward(), Vector3(0, -1, 0)));
}

TEST(FromToRotation, MapsOneDirectionOntoAnother) {
  const Vector3 a(1, 2, 3), b(-2, 0.5f, 1);
  // The inputs are not unit length; only their directions matter, so both sides are normalised.
  EXPECT_TRUE(Near(m::FromToRotation(a, b) * m::Normalize(a), m::Normalize(b)));
  // Opposite directions still give a half turn, not NaN.
  EXPECT_TRUE(Near(m::FromToRotation(m::Forward(), m::Back()) * m::Forward(), m::Back()));
  EXPECT_TRUE(Near(m::FromToRotation(m::Up(), m::Down()) * m::Up(), m::Down()));
  // A zero vector has no direction to turn from, and the result is no rotation.
  EXPECT_TRUE(SameRotation(m::FromToRotation(Vector3(0, 0, 0), a), m::Identity()));
}

TEST(QuaternionAngle, NearlyEqualRotationsAreZeroApart) {
  const Quaternion q = m::Euler(10, 20, 30);
  const Quaternion jitter = glm::normalize(Quaternion(q.w + 1e-7f, q.x, q.y - 1e-7f, q.z));
  // Must be exactly 0. Near a dot product of 1 the arc cosine magnifies round-off: an error of
  // 6e-8 would already read as about 0.04 degrees.
  EXPECT_EQ(m::Angle(q, jitter), 0.0f);
  EXPECT_EQ(m::Angle(q, -q), 0.0f);  // the same rotation written twice
  // The rounding to zero must not swallow small real turns such as one degree.
  EXPECT_NEAR(m::Angle(m::Identity(), m::Euler(0, 1, 0)), 1.0f, 0.02f);
  // The yaws differ by 190 degrees, and the shorter way round is 170.
  EXPECT_NEAR(m::Angle(m::Euler(0, 10, 0), m::Euler(0, 200, 0)), 170.0f, 1e-2f);
}

TEST(RotateTowards, StepsByAtMostTheLimitAndLandsExactly) {
  const Quaternion from = m::Identity(), to = m::Euler(0, 90, 0);
  const Quaternion step = m::RotateTowards(from, to, 30);
  // The two angles add up to the full 90, which shows that the step stays on the direct arc.
  EXPECT_NEAR(m::Angle(from, step), 30.0f, 1e-2f);
  EXPECT_NEAR(m::Angle(step, to), 60.0f, 1e-2f);
  EXPECT_TRUE(SameRotation(m::RotateTowards(from, to, 100), to));
}

TEST(Slerp, TakesTheShorterArcEvenForANegatedTarget) {
  // The negated quaternion is the same rotation, but blending toward it without flipping the sign
  // would take the 270 degree way round, and half way would be a yaw of -135 instead of 45.
  const Quaternion to = -m::Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(m::Slerp(m::Identity(), to, 0.5f), m::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(m::Lerp(m::Identity(), to, 1.0f), m::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(m::Slerp(m::Identity(), to, 2.0f), m::Euler(0, 90, 0)));  // clamped
  EXPECT_TRUE(SameRotation(m::SlerpUnclamped(m::Identity(), m::Euler(0, 40, 0), 2.0f), m::Euler(0, 80, 0)));
}

TEST(AngleAxis, RoundTripsAndFollowsTheRightHandRule) {
  float deg;
  Vector3 axis;
  // The axis is passed with length 2 and must come back as a unit vector.
  m::ToAngleAxis(m::AngleAxis(70, Vector3(0, 2, 0)), deg, axis);
  EXPECT_NEAR(deg, 70.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3(0, 1, 0)));
  EXPECT_TRUE(SameRotation(m::AngleAxis(90, m::Up()), m::Euler(0, 90, 0)));
  m::ToAngleAxis(m::Identity(), deg, axis);
  EXPECT_EQ(deg, 0.0f);
  // No turn has no axis of its own, so a fixed unit axis, +x, is returned.
  EXPECT_TRUE(Near(axis, Vector3(1, 0, 0)));
}

TEST(WithoutRoll, KeepsTheViewAndLevelsTheHorizon) {
  const Quaternion q = m::Euler(20, 50, 35);
  const Quaternion level = m::WithoutRoll(q);
  // Equal forward vectors mean that yaw and pitch are kept and only the roll is gone.
  EXPECT_TRUE(Near(level * m::Forward(), q * m::Forward()));
  EXPECT_NEAR(m::DeltaAngle(m::EulerAngles(level).z, 0), 0.0f, 1e-2f);
}

TEST(Matrices, TrsScalesThenRotatesThenTranslates) {
  const engine::Matrix4x4 trs = m::TRS(Vector3(1, 2, 3), m::Euler(0, 90, 0), Vector3(2, 2, 2));
  // (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0), then moved to (3, 2, 3). Another order
  // would give a different point.
  EXPECT_TRUE(Near(m::MultiplyPoint3x4(trs, Vector3(0, 0, 1)), Vector3(3, 2, 3)));
  // A vector is scaled and turned but not translated.
  EXPECT_TRUE(Near(m::MultiplyVector(trs, Vector3(0, 0, 1)), Vector3(2, 0, 0)));
  EXPECT_TRUE(Near(m::MultiplyPoint(m::Inverse(trs), Vector3(3, 2, 3)), Vector3(0, 0, 1)));
}

}  // namespace
