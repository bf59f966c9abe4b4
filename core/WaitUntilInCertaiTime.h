#pragma once
// A routine wait that ends when its condition comes true or, failing that, once
// `timeSpan` seconds of game time have passed. The condition is tested first on
// every poll, so it still wins on the poll where the span runs out.
#include "engine/routine/Routine.h"

#include <functional>

class WaitUntilInCertaiTime : public engine::CustomWait {
 public:
  WaitUntilInCertaiTime(std::function<bool()> function, float timeSpan);
  bool keepWaiting() override;

 private:
  std::function<bool()> function;
  float timeSpan;
  double startTime;
};
