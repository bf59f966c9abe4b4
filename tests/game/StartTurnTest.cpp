// Turning round right after the start: the hero steers relative to the camera
// while the camera still stands behind him.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "tests/testing/Testing.h"

namespace {

// The angle is 0 when he faces +z and grows toward +x, a quarter turn being about 1.57. It jumps
// between pi and -pi when he faces -z, so differences of two headings must be wrapped before use.
float Heading(const engine::SceneObject* hero) {
  const engine::Vector3 f = hero->transform()->forward();
  return std::atan2(f.x, f.z);
}

struct TurnCase {
  const char* name;
  // An unused second key is null, and the loops over the keys skip it.
  const char* keys[2];
  int pressFrame;
  float heading;  // where he ends, radians from his start heading
};
// GoogleTest finds this by argument lookup and shows the case's name in its messages instead of
// the struct's raw bytes.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class StartTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(StartTurnTest, HeadingTurnsOneWayOnlyWithinTheFirstSecond) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  // Input is shared by the whole process, so a key left down by an earlier test would steer him
  // here.
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  engine::SceneObject* hero = rt.world().Find("Player");
  ASSERT_NE(hero, nullptr);
  const TurnCase& c = GetParam();
  std::vector<float> headings;
  for (int frame = 0; frame < 60; ++frame) {
    // The keys go down before the step, so the heading recorded for this same frame can already
    // show their effect.
    if (frame == c.pressFrame)
      for (const char* k : c.keys)
        if (k) engine::Input::InjectKey(k, true);
    rt.StepFrames(1);
    headings.push_back(Heading(hero));
  }
  for (const char* k : c.keys)
    if (k) engine::Input::InjectKey(k, false);
  int reversals = 0, lastSign = 0;
  std::string trace;
  for (size_t i = 1; i < headings.size(); ++i) {
    float d = headings[i] - headings[i - 1];
    // Wrapping takes the short way across the jump at pi: from 3.1 to -3.1 the raw difference is
    // -6.2, which becomes about +0.083, a small turn onward and not a reversal.
    d = std::remainder(d, 2 * 3.14159265f);
    trace += std::to_string(d) + " ";
    // Steps too small to count leave lastSign as it was, so a pause between two turns the same way
    // is no reversal.
    if (std::fabs(d) < 1e-4f) continue;
    const int sign = d > 0 ? 1 : -1;
    if (lastSign != 0 && sign != lastSign) ++reversals;
    lastSign = sign;
  }
  // One change of direction is tolerated, such as a small swing back at the end; a hero who wavers
  // changes direction more often.
  EXPECT_LE(reversals, 1) << trace;
  // He turns the short way round: for a turn right back that may be either way.
  float turned = std::remainder(headings.back() - headings.front(), 2 * 3.14159265f);
  // The bound of 3.1 picks out the half turns (3.1416). The three-quarter case, about 2.356, keeps
  // its sign, so turning the wrong way fails it.
  if (c.heading > 3.1f) turned = std::fabs(turned);
  // He must cover nine tenths of the turn: about 2.83 radians for a half turn and 2.12 for back
  // and right.
  EXPECT_GT(turned, 0.9f * c.heading) << "he is nearly round within the second; " << trace;
}

INSTANTIATE_TEST_SUITE_P(Keys, StartTurnTest,
                         ::testing::Values(TurnCase{"BackAtOnce", {"S", nullptr}, 2, 3.14159265f},
                                           TurnCase{"BackAfterAQuarterSecond", {"S", nullptr}, 15, 3.14159265f},
                                           TurnCase{"BackAndRight", {"S", "D"}, 5, 3 * 3.14159265f / 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
