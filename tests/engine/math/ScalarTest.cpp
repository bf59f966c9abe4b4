/*
 * Checks the scalar helpers for angles, wrapping, interpolation, rounding and damping. Simple
 * functions are table-driven: a row carries a label, a call and the expected value, and one body
 * runs them all. Damping is tested as a simulation instead, feeding the value and velocity of one
 * step into the next and checking conditions along the way. One test swaps the process-wide source
 * of the default time step and clears it again.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "engine/math/Scalar.h"
#include "tests/testing/CaseName.h"

namespace m = engine::math;

namespace {

// f wraps the call, so it runs inside the test body and not while the table is built.
struct Case {
  std::string what;
  std::function<float()> f;
  float expected;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ScalarRule : public ::testing::TestWithParam<Case> {};

// GoogleTest names may not contain spaces or punctuation, so "delta 0->90" becomes "delta_0__90".
// Labels within one table must stay distinct after this replacement.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

TEST_P(ScalarRule, GivesTheConventionalValue) {
  const Case& c = GetParam();
  EXPECT_NEAR(c.f(), c.expected, 1e-4f) << c.what;
}

// Differences lie above -180 and up to +180, so a half turn is +180 in either direction. LerpAngle
// does not wrap its result: half of the 20 degrees from 350 to 10 gives 360. MoveTowardsAngle
// returns the target as given once it is within reach, so it lands on 10 and not 370.
INSTANTIATE_TEST_SUITE_P(
    Angles, ScalarRule,
    ::testing::Values(Case{"delta 0->90", [] { return m::DeltaAngle(0, 90); }, 90},
                      Case{"delta 0->270 goes back", [] { return m::DeltaAngle(0, 270); }, -90},
                      Case{"delta across 360 up", [] { return m::DeltaAngle(350, 10); }, 20},
                      Case{"delta across 360 down", [] { return m::DeltaAngle(10, 350); }, -20},
                      Case{"delta half turn is +180", [] { return m::DeltaAngle(0, 180); }, 180},
                      Case{"delta half turn back is +180", [] { return m::DeltaAngle(180, 0); }, 180},
                      Case{"delta beyond one turn", [] { return m::DeltaAngle(0, 540); }, 180},
                      Case{"delta from many turns", [] { return m::DeltaAngle(-720, 45); }, 45},
                      Case{"lerp angle short way", [] { return m::LerpAngle(350, 10, 0.5f); }, 360},
                      Case{"move-towards angle across 360", [] { return m::MoveTowardsAngle(350, 10, 5); }, 355},
                      Case{"move-towards angle lands", [] { return m::MoveTowardsAngle(350, 10, 30); }, 10}),
    CaseName);

// Repeat stays at or above 0 and below the length, so the length itself wraps to 0. PingPong has a
// period of twice the length: 3 with length 2 is 1 into the way down, giving 1. A reversed
// InverseLerp works out as (2.5 - 10) / (0 - 10) = 0.75, and SmoothStep at 0.25 as 3 * 0.0625 - 2
// * 0.015625 = 0.15625. Empty ranges give 0 instead of dividing by zero, and halves round to the
// even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Stepping, ScalarRule,
    ::testing::Values(Case{"repeat past length", [] { return m::Repeat(370, 360); }, 10},
                      Case{"repeat negative", [] { return m::Repeat(-10, 360); }, 350},
                      Case{"repeat at length", [] { return m::Repeat(3, 3); }, 0},
                      Case{"ping-pong rising", [] { return m::PingPong(1, 2); }, 1},
                      Case{"ping-pong top", [] { return m::PingPong(2, 2); }, 2},
                      Case{"ping-pong falling", [] { return m::PingPong(3, 2); }, 1},
                      Case{"ping-pong back at 0", [] { return m::PingPong(4, 2); }, 0},
                      Case{"ping-pong negative", [] { return m::PingPong(-1, 2); }, 1},
                      Case{"inverse lerp", [] { return m::InverseLerp(0, 10, 5); }, 0.5f},
                      Case{"inverse lerp reversed", [] { return m::InverseLerp(10, 0, 2.5f); }, 0.75f},
                      Case{"inverse lerp clamps", [] { return m::InverseLerp(0, 10, -5); }, 0},
                      Case{"inverse lerp empty range", [] { return m::InverseLerp(5, 5, 5); }, 0},
                      Case{"lerp clamps", [] { return m::Lerp(0, 10, 2); }, 10},
                      Case{"clamp takes the value's type", [] { return m::Clamp(1.5f, 0, 1); }, 1},
                      Case{"clamp whole numbers", [] { return float(m::Clamp(-4, 0, 9)); }, 0},
                      Case{"repeat of an empty length", [] { return m::Repeat(5, 0); }, 0},
                      Case{"unclamped lerp extrapolates", [] { return m::LerpUnclamped(0, 10, 2); }, 20},
                      Case{"move-towards steps", [] { return m::MoveTowards(10, 0, 3); }, 7},
                      Case{"move-towards never passes", [] { return m::MoveTowards(0, 10, 30); }, 10},
                      Case{"smooth step middle", [] { return m::SmoothStep(0, 10, 0.5f); }, 5},
                      Case{"smooth step quarter", [] { return m::SmoothStep(0, 1, 0.25f); }, 0.15625f},
                      Case{"sign of zero", [] { return m::Sign(0.0f); }, 1},
                      Case{"sign of negative zero", [] { return m::Sign(-0.0f); }, 1},
                      Case{"sign of negative", [] { return m::Sign(-3.0f); }, -1},
                      Case{"round half to even down", [] { return float(m::RoundToInt(2.5f)); }, 2},
                      Case{"round half to even up", [] { return float(m::RoundToInt(3.5f)); }, 4},
                      Case{"round negative half", [] { return float(m::RoundToInt(-2.5f)); }, -2},
                      Case{"floor negative", [] { return float(m::FloorToInt(-0.5f)); }, -1}),
    CaseName);

TEST(Approximately, ToleratesRoundOffButNotRealDifferences) {
  EXPECT_TRUE(m::Approximately(0.1f + 0.2f, 0.3f));
  // Next to zero a purely relative tolerance would shrink to nothing, so there has to be an
  // absolute floor as well.
  EXPECT_TRUE(m::Approximately(0.0f, 1e-40f));
  EXPECT_FALSE(m::Approximately(1.0f, 1.001f));
  // 0.5 in a million is a relative difference of 5e-7 and passes; 0.01 in a thousand is 1e-5 and
  // must not. The relative tolerance has to stay between the two.
  EXPECT_TRUE(m::Approximately(1e6f, 1e6f + 0.5f));  // relative to the size of the values
  EXPECT_FALSE(m::Approximately(1000.0f, 1000.01f));
}

struct DampCase {
  float from, to, smoothTime, dt;
  float velocity = 0;  // already heading for the target
};
void PrintTo(const DampCase& c, std::ostream* os) {
  *os << c.from << " to " << c.to << " over " << c.smoothTime << " s in steps of " << c.dt << " s at speed "
      << c.velocity;
}

class SmoothDampConverges : public ::testing::TestWithParam<DampCase> {};

// Each step lies between the previous value and the target: never past it.
TEST_P(SmoothDampConverges, WithoutOvershoot) {
  const DampCase c = GetParam();
  // SmoothDamp updates v through its reference, so the same variable must be passed on from step
  // to step.
  float x = c.from, v = c.velocity;
  // Simulates ten smooth times plus one second, about 240 steps for 0.3 s at 60 per second. The
  // minimum of 0.01 keeps the smooth time 0 row in line with the others.
  const int steps = static_cast<int>((10 * std::max(c.smoothTime, 0.01f) + 1) / c.dt);
  for (int i = 0; i < steps; ++i) {
    const float prev = x;
    x = m::SmoothDamp(x, c.to, v, c.smoothTime, m::Infinity, c.dt);
    // The small allowance covers round-off once x has all but settled.
    ASSERT_LE(std::abs(c.to - x), std::abs(c.to - prev) + 1e-6f) << "step " << i << " moved away";
    // The distance left must keep the sign of the starting distance. Landing exactly gives 0,
    // which is allowed.
    ASSERT_GE((c.to - x) * (c.to - c.from), 0.0f) << "step " << i << " overshot to " << x;
  }
  EXPECT_NEAR(x, c.to, 1e-3f);
}

// The last two rows start with a velocity toward their target, so it is negative where the value
// has to fall.
INSTANTIATE_TEST_SUITE_P(Cases, SmoothDampConverges,
                         ::testing::Values(DampCase{0, 10, 0.3f, 1 / 60.0f}, DampCase{10, -5, 1.0f, 0.02f},
                                           DampCase{0, 1, 0.0f, 0.02f},  // smooth time 0: lands at once
                                           DampCase{0, 10, 0.5f, 1.0f},  // a step longer than the smooth time
                                           DampCase{-3, -3.5f, 0.1f, 0.02f},
                                           DampCase{0, 1, 0.3f, 0.02f, 20},  // fast enough to pass the target
                                           DampCase{5, 0, 1.0f, 0.1f, -30}),
                         [](const auto& info) {
                           return testing_support::CaseName("from", info.param.from, "to", info.param.to, "in",
                                                            info.param.smoothTime, "step", info.param.dt, "speed",
                                                            info.param.velocity);
                         });

TEST(SmoothDamp, SpeedLimitHoldsTheVelocity) {
  float x = 0, v = 0;
  for (int i = 0; i < 500; ++i) {
    const float prev = x;
    x = m::SmoothDamp(x, 100, v, 1.0f, 5.0f, 0.02f);
    // At speed 5 a step of 0.02 s covers at most 0.1; the factor 1.02 leaves two percent of slack.
    ASSERT_LE(x - prev, 5.0f * 0.02f * 1.02f);
    ASSERT_LE(v, 5.0f * 1.02f);
  }
  // 500 steps make 10 s, in which speed 5 covers about 50 at most. Passing 40 shows that the limit
  // slows the motion without stalling it.
  EXPECT_GT(x, 40.0f);  // it still gets there at the limited speed
}

TEST(SmoothDamp, ZeroStepLeavesTheValue) {
  float v = 3;
  // With no time passed the value must stay put even though the velocity is not zero, and a
  // division by the step must not turn it into NaN.
  EXPECT_FLOAT_EQ(m::SmoothDamp(2, 10, v, 0.5f, m::Infinity, 0.0f), 2.0f);
}

TEST(SmoothDamp, AngleTakesTheShorterWayRound) {
  float a = 350, v = 0;
  a = m::SmoothDampAngle(a, 10, v, 0.3f, m::Infinity, 0.02f);
  // One step is enough to show the direction, before the loop runs on to the target.
  EXPECT_GT(a, 350.0f);  // up through 360, not down through 180
  for (int i = 0; i < 200; ++i) a = m::SmoothDampAngle(a, 10, v, 0.3f, m::Infinity, 0.02f);
  // The angle is not expected to be wrapped: climbing from 350 it may settle near 370, which is
  // the same direction as 10.
  EXPECT_NEAR(m::DeltaAngle(a, 10), 0.0f, 1e-3f);
}

TEST(SmoothDamp, DefaultStepIsTheInstalledFrameTime) {
  // The source is shared state, so it is cleared below, before the checks, to keep it from
  // reaching other tests.
  m::SetDeltaTimeSource([] { return 0.25f; });
  float v1 = 0, v2 = 0;
  const float a = m::SmoothDamp(0, 10, v1, 1.0f);
  // The same call with the step written out; both the value and the velocity must match the
  // defaulted one.
  const float b = m::SmoothDamp(0, 10, v2, 1.0f, m::Infinity, 0.25f);
  m::SetDeltaTimeSource(nullptr);
  EXPECT_FLOAT_EQ(a, b);
  EXPECT_FLOAT_EQ(v1, v2);
}

}  // namespace
