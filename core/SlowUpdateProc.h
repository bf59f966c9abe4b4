#pragma once
// A countdown that its owner ticks from its own physics step and that calls one
// callback every period. The first tick calls it at once; the overshoot below
// zero is carried into the next period, so runs keep the period on average.
#include <functional>

class SlowUpdateProc {
 public:
  using SlowUpdateDelegate = std::function<void()>;

  SlowUpdateProc(SlowUpdateDelegate slowUpdate, float updateTime)
      : slowUpdate(std::move(slowUpdate)), updateTime(updateTime) {}

  float UpdateTime() const { return updateTime; }
  void SetUpdateTime(float seconds) { updateTime = seconds; }
  // Read inside the callback: the time since the previous run (the period on the first).
  float DeltaTime() const { return updateTime - updateCurrentTime; }

  // One tick, with the delta time of the calling context. A callback that throws
  // leaves the countdown untouched, so it is tried again on the next tick.
  void ProceedOnFixedUpdate();

 private:
  SlowUpdateDelegate slowUpdate;
  float updateTime;
  float updateCurrentTime = 0;
};
