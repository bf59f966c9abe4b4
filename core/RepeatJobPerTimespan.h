#pragma once
// A routine wait that runs an action `count` times, `timeSpan` seconds of game
// time apart (the first one `timeSpan` after creation), and ends on the poll
// after the last run.
#include "engine/routine/Routine.h"

#include <functional>

class RepeatJobPerTimespan : public engine::CustomWait {
 public:
  RepeatJobPerTimespan(std::function<void()> action, int count, float timeSpan);
  bool keepWaiting() override;

 private:
  std::function<void()> action;
  int count;
  int repeatCount = 0;
  float timeSpan;
  double startedTime;
};
