/*
 * Steps a simulated engine clock and checks two time-driven pieces against it: a countdown that
 * calls back at zero, and a component that deactivates its object some seconds after each
 * activation. Every test creates its Runtime first and then moves time only through the Step
 * calls. Because time advances in whole frames, the checks sit a little before and after the
 * expected moment or allow a small tolerance.
 */
#include "core/CountDownTimer.h"
#include "core/TurnOffIn10sec.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

namespace {

TEST(CountDownTimer, StartedTimerCallsBackOnceAtTheEndAndStops) {
  engine::Runtime rt;
  int calls = 0;
  CountDownTimer timer(1.0f, [&] { ++calls; }, false, false);
  EXPECT_FLOAT_EQ(timer.CurrentTime(), 0) << "a new timer is stopped";
  timer.Start();
  rt.StepSeconds(0.5f);
  EXPECT_NEAR(timer.CurrentTime(), 0.5f, 0.02f);
  EXPECT_NEAR(timer.GetPercent(), 0.5f, 0.02f);
  rt.StepSeconds(0.6f);
  EXPECT_TRUE(timer.IsTimeUp());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(timer.IsStoped);
  EXPECT_FALSE(timer.IsStart);
  EXPECT_FLOAT_EQ(timer.GetPercent(), 1);
  // A second beyond the end plus an explicit update: a stopped timer must not call back again.
  rt.StepSeconds(1.0f);
  timer.UpdateCurrentTime();
  EXPECT_EQ(calls, 1);
}

TEST(CountDownTimer, PauseHoldsTheTimeLeftAndAutoCycleRestartsOnlyAfterContinue) {
  engine::Runtime rt;
  int calls = 0;
  CountDownTimer timer(2.0f, [&] { ++calls; }, true, true);
  timer.Start();
  rt.StepSeconds(0.5f);
  timer.Pause();
  // The pause outlasts the whole 2 s round, yet 2 - 0.5 = 1.5 s must remain.
  rt.StepSeconds(3.0f);
  EXPECT_NEAR(timer.CurrentTime(), 1.5f, 0.02f);
  timer.Continue();
  rt.StepSeconds(1.6f);
  EXPECT_LE(timer.CurrentTime(), 0);
  EXPECT_EQ(calls, 1);
  rt.StepSeconds(1.0f);
  EXPECT_LE(timer.CurrentTime(), 0) << "reaching zero stops even a cycling timer";

  timer.Continue();
  rt.Step();
  EXPECT_FLOAT_EQ(timer.CurrentTime(), 2.0f) << "the next update finds zero and starts a new round";
  rt.StepSeconds(2.1f);
  timer.UpdateCurrentTime();
  EXPECT_EQ(calls, 2);
}

TEST(CountDownTimer, ReadsInOneFrameUpdateOnce) {
  engine::Runtime rt;
  CountDownTimer timer(1.0f, [] {}, false, true);
  timer.Start();
  // Reading the time may itself update the timer. If the second read in this frame subtracted the
  // 0.25 s step again, it would give 0.5 instead of 0.75.
  rt.Step(0.25f);
  const float first = timer.CurrentTime();
  EXPECT_FLOAT_EQ(timer.CurrentTime(), first);
  EXPECT_FLOAT_EQ(first, 0.75f);
}

TEST(TurnOffIn10sec, DeactivatesItsObjectTheDelayAfterEachActivation) {
  engine::Runtime rt;
  engine::SceneObject* templ = engine::Templates::Register(
      "Flash", engine::Json::parse(R"({ "name": "Flash", "components": [ { "type": "TurnOffIn10sec" } ] })"));
  EXPECT_FLOAT_EQ(templ->GetComponent<TurnOffIn10sec>()->timeDelay, 5.0f);
  engine::SceneObject* flash = engine::Instantiate(templ);
  // The second round shows that reactivation starts the full delay again: still on at 4.9 s, off
  // at 5.1 s.
  for (int round = 0; round < 2; ++round) {
    rt.StepSeconds(4.9f);
    EXPECT_TRUE(flash->activeSelf()) << "round " << round;
    rt.StepSeconds(0.2f);
    EXPECT_FALSE(flash->activeSelf()) << "round " << round;
    rt.StepSeconds(1.0f);
    flash->SetActive(true);
  }

  engine::SceneObject* quick = engine::Instantiate(engine::Templates::Register(
      "QuickFlash",
      engine::Json::parse(R"({ "name": "QuickFlash", "components": [ { "type": "TurnOffIn10sec", "timeDelay": 0.5 } ] })")));
  rt.StepSeconds(0.6f);
  EXPECT_FALSE(quick->activeSelf());
}

}  // namespace
