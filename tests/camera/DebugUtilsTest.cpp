/*
 * Exercises the camera's debug shapes, its activation and assert helpers, and its profiler, using
 * a runtime whose frames are stepped by hand. The shape tests go through one fixture, which sets
 * up a camera object, fetches the shared drawer and then compares the drawer's list with the
 * objects under its root. The shape switch and the profiler's sections are static state that
 * outlives a test, so they are put back around the tests that touch them. The profiler's text is
 * checked from given tick counts, so those cases do not depend on real time.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "camera/Utils/Debug.h"
#include "camera/Utils/DebugDraw.h"
#include "camera/Utils/Profiler.h"
#include "engine/object/Transform.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Vector3;
using Game::Character::Utils::Debug;
using Game::Character::Utils::DebugDraw;
using Game::Character::Utils::Profiler;

class DebugDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DebugDraw::Enabled = true;
    // Created before Instance() is asked for the drawer, since the first test expects the drawer's
    // parent to be the object of this name.
    rt.world().CreateObject("GameCamera");
    draw = DebugDraw::Instance();
  }
  void TearDown() override { DebugDraw::Enabled = true; }
  // Counts the objects under the debug root, not the entries in dbgObjects(), so an object made
  // without need shows up here.
  int Spheres() const { return draw->debugRoot()->transform()->childCount(); }

  engine::Runtime rt;
  DebugDraw* draw = nullptr;
};

TEST_F(DebugDrawTest, TwentyFirstSphereTakesThePlaceOfTheOneClosestToExpiry) {
  ASSERT_EQ(draw->transform()->parent()->gameObject()->name, "GameCamera");
  // Sphere 7 gets 5 frames and the others 100 to 119, so exactly one is closest to expiry. All of
  // them lie at y = 0.
  for (int i = 0; i < DebugDraw::MaxObjects; ++i)
    draw->Sphere(Vector3(float(i), 0, 0), 1, engine::Color::White(), i == 7 ? 5 : 100 + i);
  ASSERT_EQ(Spheres(), DebugDraw::MaxObjects);
  const engine::SceneObject* soonest = nullptr;
  // Found before any frame is stepped, while the timer still holds the 5 it was given.
  for (const auto& d : draw->dbgObjects())
    if (d.timer == 5) soonest = d.obj.Get();
  ASSERT_NE(soonest, nullptr);

  // The height of 50 is used by no earlier sphere, so it marks the new one.
  draw->Sphere(Vector3(0, 50, 0), 2, engine::Color::White(), 30);
  EXPECT_EQ(Spheres(), DebugDraw::MaxObjects) << "no sphere beyond twenty is made";
  // The pointer was taken before the new sphere was drawn, so this shows the same object being
  // moved rather than replaced.
  EXPECT_EQ(soonest->transform()->position(), Vector3(0, 50, 0));
  EXPECT_EQ(soonest->transform()->localScale(), Vector3(2, 2, 2));
  int at50 = 0;
  for (const auto& d : draw->dbgObjects())
    if (d.obj->transform()->position().y == 50) ++at50;
  EXPECT_EQ(at50, 1) << "only the soonest one moved";
}

TEST_F(DebugDrawTest, ExpiredSphereHidesAfterItsFramesAndIsReusedBeforeANewOneIsMade) {
  draw->Sphere(Vector3(1, 0, 0), 1, engine::Color::White(), 2);
  const engine::SceneObject* first = draw->dbgObjects().back().obj.Get();
  ASSERT_NE(first, nullptr);
  // A lifetime of 2 keeps the sphere up through two steps, and the third step hides it.
  rt.StepFrames(2);
  EXPECT_TRUE(first->activeSelf()) << "shown for two frames";
  rt.Step();
  EXPECT_FALSE(first->activeSelf());
  // The hidden object must be taken up again with the pool far from full: the count stays at 1 and
  // the old pointer is active at the new place.
  draw->Sphere(Vector3(2, 0, 0), 1, engine::Color::White(), 10);
  EXPECT_EQ(Spheres(), 1);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->transform()->position(), Vector3(2, 0, 0));
}

TEST_F(DebugDrawTest, SwitchingTheShapesOffAndOnAgainShowsThemAgain) {
  // A lifetime of 100 frames outlasts the two steps below, so expiry cannot be what hides the
  // shape.
  draw->Sphere(Vector3(1, 0, 0), 1, engine::Color::White(), 100);
  DebugDraw::Enabled = false;
  rt.Step();
  EXPECT_FALSE(draw->debugRoot()->activeInHierarchy());
  DebugDraw::Enabled = true;
  rt.Step();
  EXPECT_TRUE(draw->debugRoot()->activeInHierarchy());
}

TEST(DebugTest, SetActiveRecursivelyReachesEveryDescendantEvenWhenTheRootIsAlreadyThere) {
  engine::Runtime rt;
  engine::SceneObject* root = rt.world().CreateObject("Root");
  engine::SceneObject* child = rt.world().CreateObject("Child", root->transform());
  engine::SceneObject* grandchild = rt.world().CreateObject("Grandchild", child->transform());
  // Both descendants are switched off while the root stays on, so a helper that stopped at a root
  // already in the wanted state would leave them off.
  grandchild->SetActive(false);
  child->SetActive(false);
  Debug::SetActiveRecursively(root, true);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_TRUE(grandchild->activeSelf());
  Debug::SetActiveRecursively(root, false);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_FALSE(grandchild->activeSelf());
  // A null root must be accepted without a crash, and a null object counts as inactive.
  Debug::SetActiveRecursively(nullptr, true);
  EXPECT_FALSE(Debug::IsActive(nullptr));
}

TEST(DebugTest, FailedAssertLogsAndTheGameGoesOnWithoutADebugger) {
  testing_support::LogCapture log;
  Debug::Assert(true, "fine");
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
  // Under a debugger this would stop in it; with none the process lives on.
  Debug::Assert(false, "camera target lost");
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Assert! camera target lost"));
}

struct ResultCase {
  const char* name;
  // Ticks divided by frequency give seconds.
  std::int64_t ticks, frequency;
  const char* line;
};

class ProfilerLine : public ::testing::TestWithParam<ResultCase> {};

// Both figures are the whole time in their unit, cut down and not rounded: 25000 ticks at 10000000
// a second are 2.5 ms, shown as 2 ms and 2500 us.
TEST_P(ProfilerLine, ShowsWholeMillisecondsAndMicrosecondsOfTheTicks) {
  const ResultCase& c = GetParam();
  EXPECT_EQ(Profiler::FormatResult("Blend", c.ticks, c.frequency), c.line);
}

// The last clock has less than one tick per microsecond. Its microseconds show as 0, while 1500
// ticks still give 1 ms.
INSTANTIATE_TEST_SUITE_P(Clocks, ProfilerLine,
                         ::testing::Values(ResultCase{"Nanoseconds", 12345678, 1000000000,
                                                      "Blend 12 [ms] | 12345 [us]"},
                                           ResultCase{"TenMegahertz", 25000, 10000000, "Blend 2 [ms] | 2500 [us]"},
                                           ResultCase{"Microseconds", 999, 1000000, "Blend 0 [ms] | 999 [us]"},
                                           ResultCase{"SlowerThanAMicrosecond", 1500, 999999, "Blend 1 [ms] | 0 [us]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfilerTest, ResultsComeInNameOrderAndAnUnknownStopThrows) {
  Profiler::Clear();
  // Started against the alphabet, so results listed in starting order would fail.
  Profiler::Start("Zoom");
  Profiler::Start("Aim");
  Profiler::Stop("Aim");
  Profiler::Stop("Zoom");
  const auto lines = Profiler::GetResults();
  ASSERT_EQ(lines.size(), 2u);
  // The measured time varies, so just the start of the line is compared; rfind with position 0 is
  // a starts-with test.
  EXPECT_EQ(lines[0].rfind("Aim ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("Zoom ", 0), 0u);
  EXPECT_THROW(Profiler::Stop("Never"), std::out_of_range);
  Profiler::Clear();
}

}  // namespace
