/*
 * Checks that a seeded generator is repeatable and that its ranges and unit shapes keep their
 * bounds. Generators have fixed seeds, so a run draws the same numbers each time. Properties of
 * the output are tested by drawing many samples and checking them one by one, then checking that
 * together they cover what they should.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <set>
#include <vector>

#include "engine/math/Random.h"
#include "tests/testing/CaseName.h"

using engine::Random;

namespace {

TEST(Random, SameSeedSameSequenceAndStateRestores) {
  Random a(42), b(42), c(43);
  std::vector<float> va, vb, vc;
  for (int i = 0; i < 20; ++i) {
    va.push_back(a.Value());
    vb.push_back(b.Value());
    vc.push_back(c.Value());
  }
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
  const Random::State saved = a.state();
  const int x = a.Range(0, 1000);
  a.Range(0, 1000);
  // Going back to the saved state must replay the first of the two draws made since, not carry on
  // after them.
  a.SetState(saved);
  EXPECT_EQ(a.Range(0, 1000), x);
  b.SetSeed(42);
  EXPECT_EQ(b.Value(), va[0]);
}

TEST(Random, GlobalSourceFollowsItsSeed) {
  // Global() is shared by the whole process, so this reseeding also affects whatever draws from it
  // later.
  Random::Global().SetSeed(7);
  Random ref(7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Global().NextUInt(), ref.NextUInt());
}

TEST(Random, FloatsIncludeBothEnds) {
  EXPECT_EQ(Random::ToValue(0), 0.0f);
  EXPECT_EQ(Random::ToValue(0xFFFFFFFFu), 1.0f);
  // Only inputs at the very top may round to 1: this one is 257 below 2^32 and must still map
  // below it.
  EXPECT_LT(Random::ToValue(0xFFFFFEFFu), 1.0f);
  Random r(1);
  for (int i = 0; i < 2000; ++i) {
    const float v = r.Range(0.1f, 0.7f);
    ASSERT_GE(v, 0.1f);
    ASSERT_LE(v, 0.7f);
    const float w = r.Range(5.0f, -5.0f);  // either order
    ASSERT_GE(w, -5.0f);
    ASSERT_LE(w, 5.0f);
  }
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

// allowed is the exact set of results: a value outside it fails at once, and a value that does not
// turn up fails at the end.
struct IntCase {
  int min, max;
  std::set<int> allowed;
};
void PrintTo(const IntCase& c, std::ostream* os) { *os << "Range(" << c.min << ", " << c.max << ")"; }

class RandomInts : public ::testing::TestWithParam<IntCase> {};

// Every value of the range comes up, and none outside it: max is excluded.
TEST_P(RandomInts, CoverTheRangeWithMaxExcluded) {
  const IntCase& c = GetParam();
  Random r(99);
  std::set<int> seen;
  // With at most four possible values, 400 draws make a missing one practically impossible.
  for (int i = 0; i < 400; ++i) {
    const int v = r.Range(c.min, c.max);
    ASSERT_TRUE(c.allowed.count(v)) << v;
    seen.insert(v);
  }
  EXPECT_EQ(seen, c.allowed);
}

// The first argument is included and the second excluded, also when reversed: Range(5, 1) gives 2
// to 5. Equal ends give that value.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomInts,
                         ::testing::Values(IntCase{0, 3, {0, 1, 2}}, IntCase{-2, 1, {-2, -1, 0}}, IntCase{5, 5, {5}},
                                           IntCase{5, 1, {2, 3, 4, 5}}, IntCase{7, 8, {7}}),
                         [](const auto& info) {
                           return testing_support::CaseName(info.param.min, "to", info.param.max);
                         });

TEST(Random, WholeIntRangeStaysInBounds) {
  Random r(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // The width of this range does not fit in an int, so computing it in signed arithmetic would
    // overflow.
    const int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, PointsInAndOnTheUnitShapes) {
  Random r(5);
  float maxLen = 0;
  for (int i = 0; i < 1000; ++i) {
    const float in = glm::length(r.InsideUnitSphere());
    ASSERT_LE(in, 1.0f + 1e-6f);
    maxLen = std::max(maxLen, in);
    ASSERT_LE(glm::length(r.InsideUnitCircle()), 1.0f + 1e-6f);
    ASSERT_NEAR(glm::length(r.OnUnitSphere()), 1.0f, 1e-5f);
    // A rotation is a quaternion of length 1.
    ASSERT_NEAR(glm::length(r.Rotation()), 1.0f, 1e-5f);
  }
  // In a uniformly filled ball about 27 percent of the points lie beyond radius 0.9, so 1000 draws
  // must reach it.
  EXPECT_GT(maxLen, 0.9f);  // fills the volume, not just the core
}

}  // namespace
