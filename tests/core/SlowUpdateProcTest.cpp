/*
 * Tests a callback that is driven from physics ticks but runs only when its period has elapsed, at
 * most once per tick. The first tick runs it at once, and time beyond the period counts toward the
 * next run. One test drives it through a component in a running world, the others call
 * ProceedOnFixedUpdate directly.
 */
#include "core/SlowUpdateProc.h"

#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Ticks from a physics step, as owners do.
class Ticker : public engine::Behaviour {
 public:
  // Must be set before the first step, because FixedUpdate uses it without a check.
  SlowUpdateProc* proc = nullptr;
  int ticks = 0;
  void FixedUpdate() override {
    // Counted before the call, so the callback records the number of the current tick, starting at
    // 1.
    ++ticks;
    proc->ProceedOnFixedUpdate();
  }
};

struct Cadence {
  const char* name;
  float period;
  std::vector<int> runsOnTicks;  // 1-based, over the first 10 ticks
};

class SlowUpdateCadence : public ::testing::TestWithParam<Cadence> {};

TEST_P(SlowUpdateCadence, RunsOnTheExpectedTicksAtMostOncePerTick) {
  engine::Runtime rt;
  // An eighth of a second is exact in binary, so adding up ticks brings no rounding error.
  engine::Time::SetFixedDeltaTime(0.125f);
  std::vector<int> ran;
  auto* ticker = rt.world().CreateObject("Owner")->AddComponent<Ticker>();
  SlowUpdateProc proc([&] { ran.push_back(ticker->ticks); }, GetParam().period);
  ticker->proc = &proc;
  while (ticker->ticks < 10) rt.Step(0.125f);  // one physics step per frame
  EXPECT_EQ(ran, GetParam().runsOnTicks);
}

// With 0.3 s, tick 4 comes 0.375 s after the first run and carries 0.075 over. Tick 6 then reaches
// 0.325 and carries 0.025, and tick 9 reaches 0.4.
INSTANTIATE_TEST_SUITE_P(Periods, SlowUpdateCadence,
                         ::testing::Values(Cadence{"FourTicks", 0.5f, {1, 5, 9}},
                                           Cadence{"HalfATick", 0.0625f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                           Cadence{"OvershootCarried", 0.3f, {1, 4, 6, 9}}),
                         [](const ::testing::TestParamInfo<Cadence>& info) { return std::string(info.param.name); });

TEST(SlowUpdateProc, DeltaTimeInsideARunIsThePeriodPlusTheOvershoot) {
  engine::Runtime rt;
  rt.Step(0.125f);  // outside a physics step the delta is the frame's
  std::vector<float> deltas;
  SlowUpdateProc* self = nullptr;
  SlowUpdateProc proc([&] { deltas.push_back(self->DeltaTime()); }, 0.3f);
  // The callback needs the object it is passed to, so the pointer is filled in after construction
  // and before the first tick.
  self = &proc;
  for (int i = 0; i < 4; ++i) proc.ProceedOnFixedUpdate();
  ASSERT_EQ(deltas.size(), 2u);
  EXPECT_FLOAT_EQ(deltas[0], 0.3f);
  EXPECT_FLOAT_EQ(deltas[1], 0.375f);  // three ticks of 0.125 s apart
}

TEST(SlowUpdateProc, ACallbackThatThrowsIsTriedAgainOnTheNextTick) {
  engine::Runtime rt;
  rt.Step(0.125f);
  int calls = 0;
  SlowUpdateProc proc(
      [&] {
        if (++calls == 1) throw std::runtime_error("not yet");
      },
      1.0f);
  EXPECT_THROW(proc.ProceedOnFixedUpdate(), std::runtime_error);
  proc.ProceedOnFixedUpdate();
  EXPECT_EQ(calls, 2);
  // Read after the run has ended, this is the 0.125 s step again and not the 1 s period.
  EXPECT_FLOAT_EQ(proc.DeltaTime(), 0.125f);
}

}  // namespace
