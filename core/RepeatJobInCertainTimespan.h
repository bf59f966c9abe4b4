#pragma once
// A routine wait that runs an action every `interval` seconds of game time (the
// first one `interval` after creation) until `timeSpan` seconds have passed.
#include "engine/routine/Routine.h"

#include <functional>

class RepeatJobInCertainTimespan : public engine::CustomWait {
 public:
  RepeatJobInCertainTimespan(std::function<void()> action, float interval, float timeSpan);
  bool keepWaiting() override;

 private:
  std::function<void()> action;
  double startTime;
  double lastJobTime;
  float interval;
  float timeSpan;
};
