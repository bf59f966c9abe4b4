/*
 * Checks the start-up benchmark, which runs groups of performance tests one after another,
 * averages the counted scores and either stores a quality preset and asks for the menu or shows a
 * result panel. Scripted tests stand in for the real measurements, so scores and the order of
 * endings are exact. Groups and settings must be in place before the first Step, because that is
 * when the benchmark starts. The real frame-rate, text-load and copying tests are then run on
 * their own, reporting through the same end event.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/BaseProfile.h"
#include "core/front/CPUTest.h"
#include "core/front/FpsTest.h"
#include "core/front/InstantiateTest.h"
#include "core/front/PerformanceDetecting.h"
#include "engine/object/World.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "tests/player/TempPrefs.h"
#include "ui/LoadSceneController.h"
#include "ui/PerformanceDetectingManager.h"

namespace {

using Game::GlobalComponent::PerformanceDetecting;

// A test that ends when the test says so, with the score it is given.
class ScriptedTest : public PerformanceTest {
 public:
  int inits = 0;
  void Init() override { ++inits; }
  // Reports the score together with the test itself, so a listener can tell which test has ended.
  void EndTesting() override { CallEndTestingEvent(Result, this); }
  void Finish(float score) {
    Result = score;
    EndTesting();
  }
};

// Builds a benchmark with its loader, a hidden result panel and enough memory to be allowed to
// run. The preferences are declared before the runtime, so the store is there before any object is
// and outlives them all.
class Benchmark : public ::testing::Test {
 protected:
  Benchmark() {
    engine::SceneObject* o = rt.world().CreateObject("PerformanceDetecting");
    loader = o->AddComponent<LoadSceneController>();
    loader->Delay = 1000;  // the menu never loads inside a test: that Load was asked is enough
    panel = rt.world().CreateObject("ResultPanel");
    panel->SetActive(false);
    detecting = o->AddComponent<PerformanceDetecting>();
    detecting->MainMenuLoader = loader;
    detecting->ResultPanel = panel;
    detecting->systemMemoryMB = 4096;
  }
  // Note the reversed flag: a counted test is one whose IsNotReturnResults is false.
  ScriptedTest* AddTest(bool counted = true, float duration = 1) {
    auto* t = rt.world().CreateObject("Test")->AddComponent<ScriptedTest>();
    t->IsNotReturnResults = !counted;
    t->DetectingTime = duration;
    return t;
  }
  // The group is copied into the benchmark's list, and groups run in the order they are added.
  // Call this before the first Step.
  void Group(std::vector<PerformanceTest*> tests) {
    PerformanceDetecting::TestGroup g;
    g.Name = "Group" + std::to_string(detecting->TestGroups.size());
    for (PerformanceTest* t : tests) g.PerformanceTests.emplace_back(t);
    detecting->TestGroups.push_back(g);
  }
  bool Detected() const { return BaseProfile::ResolveValue<bool>(PerformanceDetectingManager::DetectedKey, false); }
  // A missing key reads as 0, which is none of the levels the benchmark stores, so "nothing
  // stored" cannot pass for a preset.
  int StoredLevel() const { return BaseProfile::ResolveValue<int>("QualityLevel", 0); }
  // The request shows as a pending delayed call on the loader; the long Delay set in the
  // constructor keeps it pending while the test looks.
  bool MenuAsked() const { return engine::IsInvoking(loader, "DelayLoad"); }

  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  LoadSceneController* loader = nullptr;
  engine::SceneObject* panel = nullptr;
  PerformanceDetecting* detecting = nullptr;
};

// A single score and the quality level it should lead to.
struct LevelCase {
  float score;
  int level;  // 0: the result panel
  std::string name;
};

class BenchmarkLevels : public Benchmark, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(BenchmarkLevels, ScoresAboveEachLimitGiveItsPresetAndAtOrBelowTheLowestThePanel) {
  const LevelCase& c = GetParam();
  ScriptedTest* t = AddTest();
  Group({t});
  rt.Step();
  ASSERT_EQ(t->inits, 1);
  t->Finish(c.score);
  EXPECT_TRUE(detecting->testEnd);
  if (c.level != 0) {
    EXPECT_EQ(StoredLevel(), c.level);
    EXPECT_TRUE(Detected());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(MenuAsked());
  } else {
    // Level 6 alone does not show which way the benchmark went: a score of 21 stores it too. The
    // difference lies in the detected mark, the panel and the menu request.
    EXPECT_EQ(StoredLevel(), 6) << "the low preset is stored";
    EXPECT_FALSE(Detected()) << "the next start measures again";
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(MenuAsked());
  }
}

// Each limit is exclusive: 96 gives level 9 but exactly 95 only 8, and likewise at 70 and 50. At
// 20 or below, negative scores included, the panel appears.
INSTANTIATE_TEST_SUITE_P(Limits, BenchmarkLevels,
                         ::testing::Values(LevelCase{96, 9, "Above95"}, LevelCase{95, 8, "Exactly95"},
                                           LevelCase{71, 8, "Above70"}, LevelCase{70, 7, "Exactly70"},
                                           LevelCase{51, 7, "Above50"}, LevelCase{50, 6, "Exactly50"},
                                           LevelCase{21, 6, "Above20"}, LevelCase{20, 0, "Exactly20"},
                                           LevelCase{-30, 0, "Negative"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Benchmark, AnUncountedTestEndingFirstLeavesItsGroupRunning) {
  ScriptedTest* copies = AddTest(false);
  ScriptedTest* fps = AddTest();
  ScriptedTest* second = AddTest();
  Group({copies, fps});
  Group({second});
  rt.Step();
  // A score this low would end the benchmark as weak if it were counted.
  copies->Finish(-20);
  EXPECT_EQ(second->inits, 0) << "the next group waits for the counted test still running";
  EXPECT_FALSE(detecting->testEnd) << "no score is not a weak device";
  fps->Finish(80);
  EXPECT_EQ(second->inits, 1);
  EXPECT_FALSE(detecting->testEnd);
  second->Finish(90);
  EXPECT_TRUE(detecting->testEnd);
  // (80 + 90) / 2 = 85, above 70 and so level 8. With the uncounted -20 the average would be 50
  // and the level 6.
  EXPECT_FLOAT_EQ(detecting->CurrentResult(), 85) << "the uncounted score is left out";
  EXPECT_EQ(StoredLevel(), 8);
}

TEST_F(Benchmark, AWeakGroupStopsTheBenchmarkAndLateResultsAreIgnored) {
  ScriptedTest* a = AddTest();
  ScriptedTest* b = AddTest();
  ScriptedTest* next = AddTest();
  Group({a, b});
  Group({next});
  rt.Step();
  // 40 does not pass the mid limit of 50, so the benchmark ends here, with b still running and the
  // next group not started.
  a->Finish(40);
  EXPECT_TRUE(detecting->testEnd) << "below the mid limit the group is not waited for";
  EXPECT_EQ(next->inits, 0);
  // Were this late score let in, the average would be (40 + 100) / 2 = 70 and the stored level 7
  // instead of 6.
  b->Finish(100);
  EXPECT_FLOAT_EQ(detecting->CurrentResult(), 40);
  EXPECT_EQ(StoredLevel(), 6);
  EXPECT_TRUE(Detected()) << "40 is above the lowest limit";
}

TEST_F(Benchmark, NoCountedScoreShowsTheResultPanel) {
  ScriptedTest* a = AddTest(false);
  ScriptedTest* b = AddTest(false);
  Group({a, b});
  rt.Step();
  a->Finish(90);
  b->Finish(90);
  EXPECT_TRUE(detecting->testEnd);
  // With no counted score there is nothing to average and the result is not a number. That is
  // above no limit, so it leads to the panel even though both tests reported 90.
  EXPECT_TRUE(std::isnan(detecting->CurrentResult()));
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(Detected());
  // Playing anyway from the panel.
  detecting->PlayAnyway();
  // Playing anyway closes the panel, marks the device as measured so it is not asked again, and
  // goes on to the menu.
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(Detected());
  EXPECT_TRUE(MenuAsked());
}

TEST_F(Benchmark, TooLittleMemoryShowsThePanelAtOnceWithoutATest) {
  // Replaces the fixture's 4096 before the first Step; memory is judged before any group is
  // started.
  detecting->systemMemoryMB = 512;
  ScriptedTest* t = AddTest();
  Group({t});
  rt.Step();
  EXPECT_EQ(t->inits, 0);
  EXPECT_TRUE(detecting->testEnd);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(StoredLevel(), 6);
  EXPECT_FALSE(Detected());
}

TEST_F(Benchmark, TheProgressFollowsTimeOverTheLongestTestOfEachGroup) {
  auto* text = rt.world().CreateObject("Percent")->AddComponent<engine::ui::Text>();
  detecting->ProgressText = text;
  // Tests of one group run side by side, so a group takes as long as its longest test: max(1, 3) +
  // 2 = 5 s.
  Group({AddTest(true, 1), AddTest(true, 3)});
  Group({AddTest(true, 2)});
  rt.Step();
  EXPECT_FLOAT_EQ(detecting->detectingTime, 5) << "3 s, then 2 s";
  const double start = engine::Time::fixedTime();
  rt.StepSeconds(2.5f);
  // Measured on the engine's own fixed clock, as stepping 2.5 s need not land exactly there. About
  // half of the 5 s has gone, so detectingTime is near 2.5 and the text near 50%.
  const float passed = static_cast<float>(engine::Time::fixedTime() - start);
  EXPECT_NEAR(detecting->detectingTime, 5 - passed, 1e-3);
  // std::stoi stops at the percent sign. The tolerance of 1 allows for the text showing whole
  // percents.
  EXPECT_NEAR(std::stoi(text->text), passed / 5 * 100, 1) << text->text;
  EXPECT_EQ(text->text.back(), '%');
  // 5.5 s have now passed of 5, and the display stays at 100% instead of running over.
  rt.StepSeconds(3);
  EXPECT_EQ(text->text, "100%") << "driven by time, not by the tests (none has ended)";
}

TEST(BenchmarkTests, FramesOfNoTimeAreNotCounted) {
  engine::Runtime rt;
  auto* fps = rt.world().CreateObject("Fps")->AddComponent<FpsTest>();
  fps->DetectingTime = 1;
  float reported = -1;
  fps->EndTestingEvent.Add([&](float r, PerformanceTest*) { reported = r; });
  fps->Init();
  rt.Step();
  // Stopped game time gives frames of zero length, and a rate computed from one would be infinite.
  // The 30 frames here must leave the rate finite and must not count towards the result.
  engine::Time::SetTimeScale(0);
  rt.StepFrames(30);
  EXPECT_TRUE(std::isfinite(fps->absFps));
  engine::Time::SetTimeScale(1);
  rt.StepSeconds(1.1f);
  engine::Time::SetTimeScale(1);
  ASSERT_TRUE(fps->IsEnd);
  // About 60 frames in the second at 60 frames a second: 100 is 58.
  EXPECT_NEAR(reported, 100.0f * 60 / 58, 3);
}

TEST(BenchmarkTests, TheTextLoadScoresWithoutReadingStandardInput) {
  // Standard input is a pipe that holds text and never closes: a read to its
  // end would block the game for good.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "tHaN agggtaaa\n", 14), 14);
  // Keeps the real standard input so that it can be put back once the scene is gone.
  const int savedIn = ::dup(0);
  ::dup2(fds[0], 0);
  {
    engine::Runtime rt;
    auto* cpu = rt.world().CreateObject("Cpu")->AddComponent<CPUTest>();
    cpu->DetectingTime = 0.1f;
    cpu->count = 10;
    // The test is run without a benchmark around it, so Init has to be called by hand after the
    // fields are set.
    cpu->Init();
    rt.StepSeconds(0.2f);
    EXPECT_TRUE(cpu->IsEnd);
    EXPECT_LE(cpu->Result, 100);
    // Every unit of lead time costs two points: a lead time of 10 would score 80.
    EXPECT_FLOAT_EQ(cpu->Result, static_cast<float>(100 - 2 * cpu->absLeadTime));
  }
  ::dup2(savedIn, 0);
  ::close(savedIn);
  char left[32];
  // The buffer has more room than the 14 bytes written, so the returned count is exactly what was
  // left in the pipe.
  EXPECT_EQ(::read(fds[0], left, sizeof left), 14) << "the text is still there, unread";
  ::close(fds[0]);
  ::close(fds[1]);
}

// Sets up the copying test with small numbers: five copies to make, at most three kept in the
// scene, and every reported score collected so that a second report would show.
class Copies : public ::testing::Test {
 protected:
  Copies() {
    engine::Templates::Register("CopyProbe", engine::Json::parse(R"({"name": "CopyProbe"})"));
    test = rt.world().CreateObject("Copies")->AddComponent<InstantiateTest>();
    test->DetectingTime = 0.1f;
    test->InstantiateObjectsCount = 5;
    test->MaxObjectOnScene = 3;
    test->EndTestingEvent.Add([this](float r, PerformanceTest*) { reported.push_back(r); });
    point = rt.world().CreateObject("Point");
    point->transform()->SetPosition({1, 2, 3});
  }
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  InstantiateTest* test = nullptr;
  engine::SceneObject* point = nullptr;
  std::vector<float> reported;
};

TEST_F(Copies, TheOldestCopiesGoBeyondTheLimitAndTheTestEndsOnceAllAreMade) {
  test->InstantiateObjects.emplace_back(engine::Templates::Get("CopyProbe"));
  test->InstantiatePoints.emplace_back(point);
  test->Init();
  rt.StepSeconds(0.5f);
  // Half a second is well beyond the 0.1 s duration, leaving time for all five copies, and the end
  // must be reported exactly once.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], 0) << "uncounted: it starts at 0 and falls only by failures";
  EXPECT_EQ(test->count, 5);
  std::vector<std::string> kept;
  for (auto& r : test->ObjectsInScene) kept.push_back(r ? r->name : "gone");
  // The copies are named by their number, 0 to 4. With room for three, making 3 removes 0 and
  // making 4 removes 1, which leaves 2, 3 and 4, the oldest first.
  EXPECT_EQ(kept, (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_FALSE(engine::World::Get().Find("0")) << "the oldest is removed";
  EXPECT_EQ(engine::World::Get().Find("4")->transform()->position(), engine::Vector3(1, 2, 3));
}

TEST_F(Copies, CopiesThatFailCostTenPointsEachAndTheTestStillEnds) {
  test->InstantiatePoints.emplace_back(point);  // and no template to copy
  test->Init();
  rt.StepSeconds(0.5f);
  ASSERT_EQ(reported.size(), 1u);
  // Five failed copies at ten points each, from a start of 0. Failures count as attempts too, or
  // the test would wait for copies that never come.
  EXPECT_EQ(reported[0], -50);
}

}  // namespace
