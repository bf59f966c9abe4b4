/*
 * Drives the coroutine tools on one scene object and checks, frame by frame, when their callbacks
 * run. A walker's routines write a line into a shared list at each stage, and the setuper cases
 * read that list to tell a resumed routine from a restarted or replaced one. The helper cases
 * start delays, waits and repeats on the same walker and step the runtime by frames or seconds.
 * Starting a routine runs it at once up to its first wait, so the first stage appears before any
 * step.
 */
#include "core/CoroutineHelper.h"
#include "core/CoroutineSetuper.h"

#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A walker whose routine notes each stage it reaches, one frame apart.
class Walker : public engine::Behaviour {
 public:
  std::vector<std::string> stages;
  engine::Routine Walk() {
    for (int i = 1; i <= 3; ++i) {
      stages.push_back("walk" + std::to_string(i));
      co_await engine::NextFrame();
    }
  }
  // Has no end of its own, so it goes quiet only when it is stopped or replaced.
  engine::Routine Run() {
    for (;;) {
      stages.push_back("run");
      co_await engine::NextFrame();
    }
  }
};

class RoutineUtilities : public ::testing::Test {
 protected:
  // Members are initialised in this order, and each line uses the one before it: runtime, walker,
  // then its list.
  engine::Runtime rt;
  Walker* walker = rt.world().CreateObject("Walker")->AddComponent<Walker>();
  std::vector<std::string>& stages = walker->stages;
};

TEST_F(RoutineUtilities, TheSetuperKeepsOneRoutineAndResumesWhereItStopped) {
  CoroutineSetuper setuper(walker);
  const CoroutineSetuper::EnumeratorCreater walk(walker, &Walker::Walk);
  setuper.SetCoroutine(walk, true);
  rt.Step();
  // A new creator with the same object and method equals the old one, so the running walk goes on
  // and no second walk1 appears.
  setuper.SetCoroutine(CoroutineSetuper::EnumeratorCreater(walker, &Walker::Walk), true);  // already running
  EXPECT_EQ(stages, (std::vector<std::string>{"walk1", "walk2"}));
  EXPECT_TRUE(setuper.CurrentCoroutine().running());

  setuper.Stop();
  rt.StepFrames(2);
  EXPECT_EQ(stages.size(), 2u);
  EXPECT_FALSE(static_cast<bool>(setuper.CurrentCoroutine()));
  EXPECT_EQ(setuper.CurrentCreater(), walk);

  setuper.Continue();  // goes on after its last wait, not from the top
  EXPECT_EQ(stages, (std::vector<std::string>{"walk1", "walk2", "walk3"}));

  setuper.Stop();
  stages.clear();
  setuper.SetCoroutine(walk, true);  // stopped: the same creator starts anew
  EXPECT_EQ(stages, (std::vector<std::string>{"walk1"}));

  // Another creator replaces the running routine.
  setuper.SetCoroutine(CoroutineSetuper::EnumeratorCreater(walker, &Walker::Run), true);
  // One run comes from the start itself and two from the frames; the absence of walk2 shows that
  // the old walk has stopped.
  rt.StepFrames(2);
  EXPECT_EQ(stages, (std::vector<std::string>{"walk1", "run", "run", "run"}));
}

TEST_F(RoutineUtilities, ARoutineThatFinishedNoLongerCountsAsRunning) {
  CoroutineSetuper setuper(walker);
  const CoroutineSetuper::EnumeratorCreater walk(walker, &Walker::Walk);
  setuper.SetCoroutine(walk, true);
  // The third step takes the walk past its last wait to its end; the fourth finds nothing to do.
  rt.StepFrames(4);
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_FALSE(static_cast<bool>(setuper.CurrentCoroutine()));
  setuper.SetCoroutine(walk, true);
  EXPECT_EQ(stages.size(), 4u) << "a finished walk can be walked again";
}

TEST_F(RoutineUtilities, SettingAnEnumeratorOrHandleStopsTheOneBefore) {
  CoroutineSetuper setuper(walker);
  engine::Routine run = walker->Run();
  setuper.SetCoroutine(run, true);
  setuper.SetCoroutine(run, true);  // the same one: nothing
  EXPECT_EQ(stages.size(), 1u);
  // Started outside the setuper, so walk1 is noted at once; handing over the handle then stops
  // run, which adds nothing in the next step.
  const engine::RoutineHandle handle = engine::StartRoutine(walker, walker->Walk());
  setuper.SetCoroutine(handle);
  EXPECT_FALSE(setuper.CurrentEnumerator().valid());
  rt.Step();
  EXPECT_EQ(stages, (std::vector<std::string>{"run", "walk1", "walk2"}));
  setuper.Reset();
  rt.Step();
  EXPECT_EQ(stages.size(), 3u);
}

TEST_F(RoutineUtilities, RepeatPerFrameCallsOnEachOfTheNextFrames) {
  std::vector<int> frames;
  const int start = engine::Time::frameCount();
  engine::StartRoutine(walker, CoroutineHelper::RepeatPerFrame(3, [&] { frames.push_back(engine::Time::frameCount() - start); }));
  rt.StepFrames(5);
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));

  std::vector<int> values;
  engine::StartRoutine(walker, CoroutineHelper::RepeatPerFrame<int>(2, [&](int v) { values.push_back(v); }, 7));
  // A count of 0 ends within the start itself: the handle is not running and no -1 is added.
  EXPECT_FALSE(engine::StartRoutine(walker, CoroutineHelper::RepeatPerFrame(0, [&] { frames.push_back(-1); })).running());
  rt.StepFrames(3);
  EXPECT_EQ(values, (std::vector<int>{7, 7}));
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(RoutineUtilities, DelaysRunInGameOrRealTime) {
  bool game = false, real = false;
  int passed = 0;
  engine::StartRoutine(walker, CoroutineHelper::Delay(0.5f, [&] { game = true; }));
  engine::StartRoutine(walker, CoroutineHelper::Delay(0.5f, [&] { real = true; }, true));
  engine::StartRoutine(walker, CoroutineHelper::Delay<int>(0.2f, [&](int v) { passed = v; }, 9));
  engine::StartRoutine(walker, CoroutineHelper::Delay(0.1f, nullptr));  // skipped, no crash
  // Scaled time stands still from here, so one second passes for the real-time delay only.
  engine::Time::SetTimeScale(0);
  rt.StepSeconds(1.0f);
  EXPECT_TRUE(real);
  EXPECT_FALSE(game);
  EXPECT_EQ(passed, 0);
  engine::Time::SetTimeScale(1);
  rt.StepSeconds(0.6f);
  EXPECT_TRUE(game);
  EXPECT_EQ(passed, 9);
}

TEST_F(RoutineUtilities, ConditionalWaitsEndOnTheConditionOrTheSpan) {
  bool open = false;
  int untilCalls = 0, spanCalls = 0, timeoutCalls = 0;
  engine::StartRoutine(walker, CoroutineHelper::DelayUntil([&] { return open; }, [&] { ++untilCalls; }));
  engine::StartRoutine(walker, CoroutineHelper::WaitUntilInCertainTimespan(5.0f, [&] { return open; }, [&] { ++spanCalls; }));
  engine::StartRoutine(walker, CoroutineHelper::WaitUntilInCertainTimespan(0.5f, [] { return false; }, [&] { ++timeoutCalls; }));
  rt.StepSeconds(0.4f);
  EXPECT_EQ(untilCalls + spanCalls + timeoutCalls, 0);
  rt.StepSeconds(0.2f);
  EXPECT_EQ(timeoutCalls, 1) << "the span ran out";
  open = true;
  rt.Step();
  rt.Step();
  EXPECT_EQ(untilCalls, 1);
  EXPECT_EQ(spanCalls, 1);
  // Six seconds pass the 5 second span, so a wait that outlived its condition would call a second
  // time here.
  rt.StepSeconds(6.0f);
  EXPECT_EQ(untilCalls + spanCalls + timeoutCalls, 3);
}

TEST_F(RoutineUtilities, TimedRepeatsKeepTheirCountAndSpan) {
  std::vector<double> perSpan, inSpan;
  const engine::RoutineHandle counted =
      engine::StartRoutine(walker, CoroutineHelper::RepeatPerTimespan(3, 0.5f, [&] { perSpan.push_back(engine::Time::time()); }));
  const engine::RoutineHandle spanned = engine::StartRoutine(
      walker, CoroutineHelper::RepeatJobInCertainTimeSpan(1.1f, 0.25f, [&] { inSpan.push_back(engine::Time::time()); }));
  // Three seconds outlast both: the counted repeats end at 1.5 s, and 1.1 / 0.25 = 4.4 leaves room
  // for four calls, the first at 0.25.
  rt.StepSeconds(3.0f);
  ASSERT_EQ(perSpan.size(), 3u);
  // A wait ends on a frame, not at the exact moment, hence the tolerance.
  EXPECT_NEAR(perSpan[0], 0.5, 0.02);
  EXPECT_NEAR(perSpan[2] - perSpan[1], 0.5, 0.02);
  EXPECT_EQ(inSpan.size(), 4u);
  EXPECT_NEAR(inSpan.front(), 0.25, 0.02);
  EXPECT_FALSE(counted.running());
  EXPECT_FALSE(spanned.running());
}

TEST_F(RoutineUtilities, TheSharedHelperIsMadeOnceOnFirstUse) {
  CoroutineHelper* helper = CoroutineHelper::Instance();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(CoroutineHelper::Instance(), helper);
  EXPECT_EQ(helper->gameObject()->name, "CoroutineHelper");
}

}  // namespace
