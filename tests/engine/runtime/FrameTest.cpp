/*
 * Checks the clock and the order of the frame loop: how many updates and fixed steps a run of
 * frames yields, what the time scale does to them, and which phases a service hears. The behaviour
 * and the service only record, and the tests read them after stepping. Time is static, yet the
 * counts are absolute, so a new Runtime has to start it from zero. A last test covers calendar
 * dates and ticks.
 */
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Both hooks make the same deltaTime call and keep the results apart, because the answer depends
// on which hook asks.
struct StepCounter : Behaviour {
  int fixed = 0, frames = 0;
  float fixedDelta = 0, frameDelta = 0;
  void FixedUpdate() override {
    ++fixed;
    fixedDelta = Time::deltaTime();
  }
  void Update() override {
    ++frames;
    frameDelta = Time::deltaTime();
  }
};

struct PhaseRecorder : Service {
  std::vector<Phase> seen;
  void OnPhase(Phase p) override { seen.push_back(p); }
};

TEST(Frame, FixedStepsKeepTheirRhythmAtSixtyFramesASecond) {
  Runtime rt;
  auto* c = rt.world().CreateObject("C")->AddComponent<StepCounter>();
  rt.StepFrames(60);
  EXPECT_EQ(c->frames, 60);
  // Sixty frames share fifty steps, so at least ten frames run no FixedUpdate.
  EXPECT_EQ(c->fixed, 50);  // one second of 0.02 s steps
  EXPECT_FLOAT_EQ(c->fixedDelta, 0.02f);  // the delta read inside a fixed step is the step
  EXPECT_FLOAT_EQ(c->frameDelta, 1.0f / 60.0f);
  EXPECT_NEAR(Time::time(), 1.0, 1e-5);
  EXPECT_EQ(Time::frameCount(), 60);
}

TEST(Frame, TimeScaleZeroPausesFixedStepsAndGameTime) {
  Runtime rt;
  auto* c = rt.world().CreateObject("C")->AddComponent<StepCounter>();
  rt.StepFrames(6);
  const int fixedBefore = c->fixed;
  const double timeBefore = Time::time();
  Time::SetTimeScale(0);
  rt.StepFrames(30);
  EXPECT_EQ(c->fixed, fixedBefore);
  // Compared exactly: at scale zero nothing may be added, not even a rounding error.
  EXPECT_EQ(Time::time(), timeBefore);
  EXPECT_EQ(c->frameDelta, 0);
  // Unscaled time counts all 6 + 30 frames, paused or not.
  EXPECT_NEAR(Time::unscaledTime(), 36.0 / 60.0, 1e-5);
  Time::SetTimeScale(2);
  rt.StepFrames(3);
  EXPECT_NEAR(c->frameDelta, 2.0f / 60.0f, 1e-6);
}

TEST(Frame, ServicesSeeThePhasesInFrameOrder) {
  Runtime rt;
  // The runtime takes ownership; rec is only borrowed and ends with rt.
  auto* rec = static_cast<PhaseRecorder*>(rt.AddService(std::make_unique<PhaseRecorder>(), 50));
  // A frame as long as one fixed step, so the fixed phases appear exactly once. A frame of 1/60 s
  // might have none.
  rt.Step(0.02f);
  EXPECT_EQ(rec->seen, (std::vector<Phase>{Phase::Input, Phase::FixedStep, Phase::AfterFixedStep, Phase::AfterUpdate,
                                            Phase::Animate, Phase::Render, Phase::EndOfFrame, Phase::Cleanup}));
  EXPECT_EQ(rt.GetService<PhaseRecorder>(), rec);
}

TEST(FileTime, LocalDatesAndTicks) {
  const std::int64_t t = filetime::FromLocal(2026, 12, 27, 23, 59, 0);
  EXPECT_EQ(filetime::DateOf(t), (filetime::Date{2026, 12, 27}));
  // Sixty seconds after 23:59 is midnight, which belongs to the next day.
  EXPECT_EQ(filetime::DateOf(t + 60 * filetime::TicksPerSecond), (filetime::Date{2026, 12, 28}));
  // 1601-01-01 is tick 0.
  EXPECT_EQ(filetime::FromLocal(1601, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(filetime::DateOf(filetime::FromLocal(2024, 2, 29, 12, 0, 0)), (filetime::Date{2024, 2, 29}));
  // The clock reads the local wall time.
  const auto now = filetime::DateOf(filetime::Now());
  EXPECT_GE(now.year, 2024);
}

}  // namespace
