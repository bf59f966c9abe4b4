/*
 * Runs coroutines on a behaviour and checks in which frame each kind of wait lets them go on.
 * Starting a routine runs its body up to the first wait at once; the rest runs inside Step, so the
 * tests count steps. The routines report through references to the host's log or to locals of the
 * test, which must stay alive as long as the routine can resume. Host is also registered for
 * reflection, which lets routines and delayed calls be started by method name.
 */
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Host : Behaviour {
  std::vector<std::string> log;
  int calls = 0;
  void Ping() { ++calls; }
  Routine Named() {
    log.push_back("named:start");
    co_await NextFrame();
    log.push_back("named:end");
  }
};

}  // namespace

// The by-name tests depend on these entries: a method that is not listed cannot be started from a
// string, just like "Missing" below.
ENGINE_REFLECT_AS(Host, engine::Behaviour, "RoutineTestHost") {
  t.Method("Ping", &Host::Ping);
  t.Method("Named", &Host::Named);
}

namespace {

class RoutineTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Its initialiser uses rt, so it must stay declared after it.
  Host* host = rt.world().CreateObject("Host")->AddComponent<Host>();
};

// The coroutine keeps references, not copies, of what it was given, so both arguments must outlive
// it.
Routine Steps(std::vector<std::string>& log, int& frameSeen) {
  log.push_back("a");
  co_await NextFrame();
  frameSeen = Time::frameCount();
  log.push_back("b");
  co_await WaitFrames(2);
  log.push_back("c");
}

// The start logs "a". Step 1 ends NextFrame and logs "b" in frame 1; WaitFrames(2) then lets step
// 2 pass and logs "c" in step 3.
TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenOnceAFrame) {
  int frame = -1;
  StartRoutine(host, Steps(host->log, frame));
  EXPECT_EQ(host->log, (std::vector<std::string>{"a"}));
  rt.Step();
  EXPECT_EQ(host->log.size(), 2u);
  EXPECT_EQ(frame, 1);
  rt.Step();
  EXPECT_EQ(host->log.size(), 2u);
  rt.Step();
  EXPECT_EQ(host->log.back(), "c");
}

Routine Seconds(bool& done, float s) {
  co_await WaitForSeconds(s);
  done = true;
}
Routine Realtime(bool& done, float s) {
  co_await WaitForSecondsRealtime(s);
  done = true;
}
// Has no end of its own; it runs until it is stopped or its owner goes away.
Routine EndOfFrame(int& frames) {
  for (;;) {
    co_await WaitForEndOfFrame();
    ++frames;
  }
}

TEST_F(RoutineTest, GameTimeWaitsStopWhilePausedButRealtimeAndEndOfFrameGoOn) {
  bool game = false, real = false;
  int ends = 0;
  StartRoutine(host, Seconds(game, 0.5f));
  StartRoutine(host, Realtime(real, 0.5f));
  StartRoutine(host, EndOfFrame(ends));
  Time::SetTimeScale(0);
  // Forty frames are about 0.67 s of real time, beyond the 0.5 s wait, while game time stands
  // still.
  rt.StepFrames(40);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
  EXPECT_EQ(ends, 40);
  Time::SetTimeScale(1);
  // Half a second is 30 frames. After 29 the wait is still on at 0.483 s; two more reach 0.517 s,
  // a frame of margin for rounding.
  rt.StepFrames(29);
  EXPECT_FALSE(game);
  rt.StepFrames(2);
  EXPECT_TRUE(game);
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child:1");
  co_await NextFrame();
  log.push_back("child:2");
}
// Awaiting the child starts it within the same call, and its end resumes the parent in the same
// frame, with no frame lost between them.
Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent:1");
  co_await Child(log);
  log.push_back("parent:2");
}

TEST_F(RoutineTest, WaitingOnAnotherRoutineResumesWhenItEnds) {
  StartRoutine(host, Parent(host->log));
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent:1", "child:1"}));
  rt.Step();
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent:1", "child:1", "child:2", "parent:2"}));
  EXPECT_EQ(RunningRoutineCount(host), 0);
}

Routine Counting(int& n) {
  for (;;) {
    ++n;
    co_await NextFrame();
  }
}

TEST_F(RoutineTest, AStoppedRoutineResumesAfterItsLastWaitWhenStartedAgain) {
  int n = 0;
  // Kept in a variable so that the same coroutine, with its position, can be started a second
  // time.
  Routine r = Counting(n);
  RoutineHandle h = StartRoutine(host, r);
  rt.StepFrames(2);
  // One count from the start and one from each of the two steps.
  EXPECT_EQ(n, 3);
  StopRoutine(host, h);
  EXPECT_FALSE(h.running());
  rt.StepFrames(3);
  EXPECT_EQ(n, 3);
  StartRoutine(host, r);  // goes on, it does not start over
  EXPECT_EQ(n, 4);
  rt.Step();
  EXPECT_EQ(n, 5);
}

TEST_F(RoutineTest, RoutinesStopWhenTheirOwnerIsDisabledDeactivatedOrDestroyed) {
  int a = 0;
  StartRoutine(host, Counting(a));
  host->SetEnabled(false);
  rt.StepFrames(2);
  // The single count comes from the start itself; neither step added to it.
  EXPECT_EQ(a, 1);
  host->SetEnabled(true);
  int b = 0;
  StartRoutine(host, Counting(b));
  host->gameObject()->SetActive(false);
  rt.StepFrames(2);
  EXPECT_EQ(b, 1);
  host->gameObject()->SetActive(true);
  int c = 0;
  StartRoutine(host, Counting(c));
  // Destruction is deferred, so the routine gets one more turn: one count at the start, one in the
  // next step.
  Destroy(host->gameObject());
  rt.StepFrames(2);
  EXPECT_EQ(c, 2);  // ran in the frame it was destroyed in, not after
}

TEST_F(RoutineTest, RoutinesOnInactiveObjectsDoNotStart) {
  int n = 0;
  host->gameObject()->SetActive(false);
  RoutineHandle h = StartRoutine(host, Counting(n));
  EXPECT_FALSE(h.running());
  // The body is not entered at all, not even up to its first wait.
  EXPECT_EQ(n, 0);
}

TEST_F(RoutineTest, StartAndStopByMethodName) {
  StartRoutine(host, "Named");
  EXPECT_EQ(host->log, (std::vector<std::string>{"named:start"}));
  StopRoutine(host, std::string("Named"));
  rt.StepFrames(2);
  EXPECT_EQ(host->log.size(), 1u);
  // An unknown name yields an empty result and does not throw.
  EXPECT_FALSE(StartRoutine(host, "Missing"));
}

Routine FixedAndCondition(std::vector<std::string>& log, bool& gate) {
  co_await WaitForFixedUpdate();
  log.push_back(Time::inFixedTimeStep() ? "fixed" : "not fixed");
  co_await WaitUntil([&] { return gate; });
  log.push_back("gate");
}

TEST_F(RoutineTest, FixedStepAndConditionWaits) {
  bool gate = false;
  StartRoutine(host, FixedAndCondition(host->log, gate));
  // A frame of 1/60 s is shorter than a fixed step of 0.02 s, so a single frame may contain none.
  // Three frames, 0.05 s, are sure to hold one.
  rt.StepFrames(3);
  ASSERT_EQ(host->log, (std::vector<std::string>{"fixed"}));
  rt.StepFrames(3);
  EXPECT_EQ(host->log.size(), 1u);
  gate = true;
  rt.Step();
  EXPECT_EQ(host->log.back(), "gate");
}

TEST_F(RoutineTest, DelayedAndRepeatedCallsByName) {
  Invoke(host, "Ping", 0.1f);
  EXPECT_TRUE(IsInvoking(host, "Ping"));
  // The delay of 0.1 s is six frames: five steps are too few, seven are enough.
  rt.StepFrames(5);
  EXPECT_EQ(host->calls, 0);
  rt.StepFrames(2);
  EXPECT_EQ(host->calls, 1);
  EXPECT_FALSE(IsInvoking(host));

  InvokeRepeating(host, "Ping", 0, 0.5f);
  // Slightly over a second, so that rounding cannot push the call due at 1.0 out of the range. The
  // 1 in the sum below is the earlier delayed call.
  rt.StepSeconds(1.01f);
  EXPECT_EQ(host->calls, 1 + 3);  // at 0, 0.5 and 1.0
  CancelInvoke(host, "Ping");
  rt.StepSeconds(1);
  EXPECT_EQ(host->calls, 4);
}

}  // namespace
