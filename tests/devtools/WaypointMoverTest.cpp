/*
 * Runs a WaypointMover along short paths inside a real Runtime and checks where the body ends up,
 * which way it faces and whether its next waypoint index has run off the path. Each PathCase row
 * carries both the settings and the expected outcome. The test body builds a new runtime per row,
 * fills in the mover before any frame is stepped, spends one frame on reaching the first point,
 * and only then steps the row's travel time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devtools/WaypointMover.h"
#include "engine/math/Vectors.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace {

using devtools::WaypointMover;
using engine::Vector3;

// The rows fill this struct by position, so the field order is part of their meaning: swapping
// loop and backwards would still compile.
struct PathCase {
  const char* name;
  std::vector<Vector3> points;
  float speed;
  bool loop, backwards;
  // Travel time counted from after the first frame, which the test steps separately.
  float seconds;
  // The expected forward is compared as a vector, so it has to be of unit length.
  Vector3 at, forward;
  bool done;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PathCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class WaypointMoverTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(WaypointMoverTest, TravelsThePathAtItsSpeed) {
  const PathCase& c = GetParam();
  engine::Runtime rt;
  // The expected distances hold for a scale of 1, so it is set here and not left to whatever ran
  // before.
  engine::Time::SetTimeScale(1);
  engine::SceneObject* body = rt.world().CreateObject("Body");
  auto* mover = body->AddComponent<WaypointMover>();
  mover->Waypoints = c.points;
  mover->Speed = c.speed;
  mover->Loop = c.loop;
  mover->Backwards = c.backwards;
  rt.StepFrames(1);  // starts on the first point
  const Vector3 start = body->transform()->position();
  // front() needs a non-empty path, so every row must give at least one point.
  EXPECT_EQ(start, c.points.front());
  rt.StepSeconds(c.seconds);
  // Frames and physics steps need not line up: one step of travel either way.
  const Vector3 at = body->transform()->position();
  // The allowance is the distance covered in one physics step plus a little rounding. With a step
  // of 0.02 s, a speed of 5 would allow 0.101.
  EXPECT_LE(engine::math::Distance(at, c.at), c.speed * engine::Time::fixedDeltaTime() + 1e-3f)
      << at.x << ", " << at.y << ", " << at.z;
  // The distance between two unit vectors is 0 when they agree and 2 when they are opposite, so a
  // body facing backwards fails clearly.
  EXPECT_NEAR(engine::math::Distance(body->transform()->forward(), c.forward), 0, 1e-3f);
  // Checked in both directions: a mover still under way, or looping, must keep its index inside
  // the path.
  EXPECT_EQ(mover->NextWaypoint() >= c.points.size(), c.done);
}

INSTANTIATE_TEST_SUITE_P(Paths, WaypointMoverTest,
                         ::testing::Values(PathCase{"Straight",
                                                    {Vector3(0, 0, 0), Vector3(10, 0, 0)},
                                                    2,
                                                    false,
                                                    false,
                                                    1,
                                                    Vector3(2, 0, 0),
                                                    Vector3(1, 0, 0),
                                                    false},
                                           // 4 m along x, then 1 m of the second leg: the corner falls inside a step.
                                           PathCase{"RoundACorner",
                                                    {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 10)},
                                                    5,
                                                    false,
                                                    false,
                                                    1,
                                                    Vector3(4, 0, 1),
                                                    Vector3(0, 0, 1),
                                                    false},
                                           PathCase{"StopsOnTheLast",
                                                    {Vector3(0, 0, 0), Vector3(0, 0, 3)},
                                                    10,
                                                    false,
                                                    false,
                                                    1,
                                                    Vector3(0, 0, 3),
                                                    Vector3(0, 0, 1),
                                                    true},
                                           PathCase{"LoopsBackToTheFirst",
                                                    {Vector3(0, 0, 0), Vector3(0, 0, 3)},
                                                    4,
                                                    true,
                                                    false,
                                                    1,
                                                    Vector3(0, 0, 2),
                                                    Vector3(0, 0, -1),
                                                    false},
                                           PathCase{"ReversingFacesAgainstTheTravel",
                                                    {Vector3(0, 0, 0), Vector3(0, 0, 10)},
                                                    2,
                                                    false,
                                                    true,
                                                    1,
                                                    Vector3(0, 0, 2),
                                                    Vector3(0, 0, -1),
                                                    false},
                                           // A dive keeps the body upright, facing where it heads horizontally.
                                           PathCase{"DivingFacesItsHorizontalHeading",
                                                    {Vector3(0, 10, 0), Vector3(0, 0, 10)},
                                                    1.41421356f,
                                                    false,
                                                    false,
                                                    1,
                                                    Vector3(0, 9, 1),
                                                    Vector3(0, 0, 1),
                                                    false},
                                           // Coincident points on a loop must not hang the step.
                                           PathCase{"CoincidentLoopStandsStill",
                                                    {Vector3(1, 0, 1), Vector3(1, 0, 1)},
                                                    3,
                                                    true,
                                                    false,
                                                    1,
                                                    Vector3(1, 0, 1),
                                                    Vector3(0, 0, 1),
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
