#pragma once
// One timed test of the first-run benchmark. A test runs from Init until it
// has its score, then reports it once through EndTestingEvent; the benchmark
// runs the tests of a group side by side and averages the counted scores.
#include "core/Multicast.h"
#include "engine/object/Behaviour.h"

class PerformanceTest : public engine::Behaviour {
 public:
  using CalcOfResults = Multicast<float, PerformanceTest*>;

  bool IsEnd = false;
  // Runs (it is part of the load) but its score is not counted.
  bool IsNotReturnResults = false;
  float DetectingTime = 1;
  float Result = 0;
  CalcOfResults EndTestingEvent;

  virtual void Init() = 0;
  virtual float GetResult() { return Result; }
  virtual void EndTesting() = 0;

  void CallEndTestingEvent(float result, PerformanceTest* test);
};
