/*
 * Exercises keyframed curves and colour gradients on, between and outside their keys. Curve slopes
 * at keys and wrap modes are table-driven: a row holds keys or modes, a time and the expected
 * result, and one parameterized body builds the curve and evaluates it. Plain tests cover key
 * editing, smoothed tangents and gradients. Keys are written as time, value, in tangent, out
 * tangent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Gradient.h"
#include "tests/testing/CaseName.h"

using engine::AnimationCurve;
using engine::Color;
using engine::Gradient;
using engine::GradientMode;
using engine::Keyframe;
using engine::WrapMode;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Central difference, so both t - h and t + h should lie within the keys; otherwise wrapping or
// clamping bends the result.
float Slope(const AnimationCurve& c, float t, float h = 1e-3f) {
  return (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2 * h);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves) {
  EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  // Both tangents are 1, yet a lone key has no segment to apply them to, so the curve is constant.
  const AnimationCurve one({{2, 7, 1, 1}});
  EXPECT_EQ(one.Evaluate(-100), 7.0f);
  EXPECT_EQ(one.Evaluate(2), 7.0f);
  EXPECT_EQ(one.Evaluate(100), 7.0f);
}

TEST(AnimationCurve, LinearCurveIsExactlyLinear) {
  const AnimationCurve c = AnimationCurve::Linear(0, 0, 4, 10);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 2.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(2), 5.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(4), 10.0f);
  const AnimationCurve e = AnimationCurve::EaseInOut(0, 0, 2, 1);
  EXPECT_FLOAT_EQ(e.Evaluate(1), 0.5f);
  // Samples land at about 0 and 0.002, just inside the first key. The eased value there is about
  // 3e-6, so the measured slope is about 0.0015, not exactly 0.
  EXPECT_NEAR(Slope(e, 0.001f), 0.0f, 0.01f);  // flat at both ends
}

// t must equal the time of a or b: the test treats a t other than a.time as arriving at b.
struct TangentCase {
  Keyframe a, b;
  float t, slope;
};
void PrintTo(const TangentCase& c, std::ostream* os) { *os << "slope " << c.slope << " at " << c.t; }

class CurveTangent : public ::testing::TestWithParam<TangentCase> {};

// The slope leaving a key is its out tangent and the slope arriving its in tangent,
// whatever the time between the keys.
TEST_P(CurveTangent, SetsTheSlopeAtTheKey) {
  const TangentCase& c = GetParam();
  const AnimationCurve curve({c.a, c.b});
  // Scaled to the key spacing so the step is the same fraction of any segment: 0.004 for keys 4
  // apart, 0.0005 for keys 0.5 apart.
  const float h = 1e-3f * (c.b.time - c.a.time);
  // One-sided differences keep both samples inside the segment, where wrapping has no say. The
  // exact float comparison works because rows repeat the same literal for t and the key time.
  const float slope = c.t == c.a.time ? (curve.Evaluate(c.t + h) - curve.Evaluate(c.t)) / h
                                      : (curve.Evaluate(c.t) - curve.Evaluate(c.t - h)) / h;
  // Two percent of the slope, but at least 0.02, so a flat tangent still has some tolerance: slope
  // -3 allows 0.06, slope 0 allows 0.02.
  EXPECT_NEAR(slope, c.slope, 0.02f * std::max(1.0f, std::abs(c.slope)));
  EXPECT_FLOAT_EQ(curve.Evaluate(c.a.time), c.a.value);
  EXPECT_FLOAT_EQ(curve.Evaluate(c.b.time), c.b.value);
}

// The segments 4 and 0.5 long show that tangents are value per unit of time. If the span were left
// out, an out tangent of 1 over 4 units would measure 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveTangent,
    ::testing::Values(TangentCase{{0, 0, 0, 2}, {1, 1, 0, 0}, 0, 2}, TangentCase{{0, 0, 0, 2}, {1, 1, 0, 0}, 1, 0},
                      TangentCase{{0, 0, 0, 1}, {4, 0, -3, 0}, 0, 1}, TangentCase{{0, 0, 0, 1}, {4, 0, -3, 0}, 4, -3},
                      TangentCase{{10, 5, 0, -0.5f}, {10.5f, 5, 0.25f, 0}, 10, -0.5f}),
    [](const auto& info) {
      // Rows that share keys differ only in t, so t must be in the name to keep the names unique.
      return testing_support::CaseName("keys", info.param.a.time, info.param.b.time, "at", info.param.t);
    });

TEST(AnimationCurve, InfiniteTangentHoldsTheValueUntilTheNextKey) {
  // The infinite out tangent turns the segment into a step: no blend toward 5 even at 0.99, and
  // the new value exactly at the key.
  const AnimationCurve c({{0, 1, 0, kInf}, {1, 5, 0, 0}});
  EXPECT_EQ(c.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(c.Evaluate(1), 5.0f);
}

// Indexed by int(WrapMode), so the order must follow the enumerators.
const char* const kWrapNames[] = {"Clamp", "Loop", "PingPong"};

// pre governs times before the first key and post those after the last.
struct WrapCase {
  WrapMode pre, post;
  float t, expected;
};
void PrintTo(const WrapCase& c, std::ostream* os) {
  const char* names[] = {"Clamp", "Loop", "PingPong"};
  *os << names[int(c.pre)] << "/" << names[int(c.post)] << " at " << c.t;
}

class CurveWrap : public ::testing::TestWithParam<WrapCase> {};

// value = time on keys 1..3, so a wrong wrap origin (0 instead of the first key) shows.
TEST_P(CurveWrap, OutsideTheKeys) {
  const WrapCase& c = GetParam();
  AnimationCurve curve = AnimationCurve::Linear(1, 1, 3, 3);
  curve.preWrapMode = c.pre;
  curve.postWrapMode = c.post;
  EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-4f);
}

// The keys span 2 units from time 1. Loop at 5.5: 4.5 past the start leaves 0.5, giving 1.5.
// PingPong at 4: 3 past the start is 1 into the way back, giving 2. The Loop/Clamp row at 5 shows
// that the mode for one side leaves the other alone, and looping at infinity must give the last
// value, not NaN.
INSTANTIATE_TEST_SUITE_P(Modes, CurveWrap,
                         ::testing::Values(WrapCase{WrapMode::Clamp, WrapMode::Clamp, 5, 3},
                                           WrapCase{WrapMode::Clamp, WrapMode::Clamp, -5, 1},
                                           WrapCase{WrapMode::Clamp, WrapMode::Loop, 4, 2},
                                           WrapCase{WrapMode::Clamp, WrapMode::Loop, 5.5f, 1.5f},
                                           WrapCase{WrapMode::Loop, WrapMode::Clamp, 0.5f, 2.5f},
                                           WrapCase{WrapMode::Loop, WrapMode::Clamp, 5, 3},
                                           WrapCase{WrapMode::Clamp, WrapMode::PingPong, 4, 2},
                                           WrapCase{WrapMode::Clamp, WrapMode::PingPong, 5.5f, 1.5f},
                                           WrapCase{WrapMode::Clamp, WrapMode::PingPong, 7, 3},
                                           WrapCase{WrapMode::PingPong, WrapMode::Clamp, 0.5f, 1.5f},
                                           WrapCase{WrapMode::Clamp, WrapMode::Loop, kInf, 3}),
                         [](const auto& info) {
                           return testing_support::CaseName(kWrapNames[int(info.param.pre)],
                                                            kWrapNames[int(info.param.post)], "at", info.param.t);
                         });

TEST(AnimationCurve, KeysStayInTimeOrder) {
  AnimationCurve c({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c[0].time, 0.0f);
  EXPECT_EQ(c.lastTime(), 2.0f);
  EXPECT_EQ(c.AddKey(Keyframe{1, 99, 0, 0}), 1);  // same time: replaced, not doubled
  EXPECT_EQ(c.length(), 3);
  EXPECT_EQ(c[1].value, 99.0f);
  // Returns the index where the key landed; the keys are now at -1, 0, 1 and 2.
  EXPECT_EQ(c.AddKey(Keyframe{-1, 5, 0, 0}), 0);
  // Moving a key in time re-sorts it: the key from -1 passes the other three and ends at index 3.
  EXPECT_EQ(c.MoveKey(0, Keyframe{3, 5, 0, 0}), 3);
  EXPECT_EQ(c.firstTime(), 0.0f);
  c.RemoveKey(7);  // ignored
  c.RemoveKey(0);
  EXPECT_EQ(c.firstTime(), 1.0f);
}

TEST(AnimationCurve, AddedKeysGetSmoothTangents) {
  AnimationCurve c({{0, 0, 0, 0}, {2, 2, 0, 0}});
  const int i = c.AddKey(1, 5);
  EXPECT_EQ(i, 1);
  // The tangent is the slope between the neighbours, (2 - 0) / (2 - 0) = 1; the new key's own
  // value 5 plays no part.
  EXPECT_FLOAT_EQ(c[1].inTangent, 1.0f);
  EXPECT_FLOAT_EQ(c[1].outTangent, 1.0f);
  c.SmoothTangents(0);
  EXPECT_FLOAT_EQ(c[0].outTangent, 5.0f);  // toward its only neighbour
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
  const Gradient g({{Color::Red(), 0}, {Color::Blue(), 1}}, {{1, 0}, {0, 1}});
  const Color mid = g.Evaluate(0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
  EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));  // clamped
  EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));
  // NaN fails ordinary range comparisons, so it needs a defined result: the same as at the start.
  EXPECT_EQ(g.Evaluate(std::nanf("")), Color(1, 0, 0, 1));
}

TEST(Gradient, FixedModeHoldsEachKeyUpToItsTime) {
  const Gradient g({{Color::Green(), 0.5f}, {Color::Red(), 0}, {Color::Blue(), 1}}, {}, GradientMode::Fixed);
  EXPECT_EQ(g.colorKeys().front().color, Color::Red());  // put in time order
  EXPECT_EQ(g.Evaluate(0), Color::Red());
  // A time between keys takes the colour of the next key, not the previous one: 0.25 gives the key
  // at 0.5, and 0.6 the key at 1.
  EXPECT_EQ(g.Evaluate(0.25f), Color::Green());
  EXPECT_EQ(g.Evaluate(0.5f), Color::Green());
  EXPECT_EQ(g.Evaluate(0.6f), Color::Blue());
}

TEST(Gradient, WithoutKeysItIsOpaqueWhite) {
  EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
  EXPECT_EQ(Gradient({}, {}).Evaluate(0.3f), Color::White());
}

}  // namespace
