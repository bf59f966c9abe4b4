/*
 * Ends a test by marking it and then raising its event.
 */
#include "core/front/PerformanceTest.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(PerformanceTest, engine::Behaviour) {
  t.Field("IsEnd", &PerformanceTest::IsEnd);
  t.Field("IsNotReturnResults", &PerformanceTest::IsNotReturnResults);
  t.Field("DetectingTime", &PerformanceTest::DetectingTime);
  t.Field("Result", &PerformanceTest::Result);
}

void PerformanceTest::CallEndTestingEvent(float result, PerformanceTest* test) {
  // Set first: the benchmark's handler reads IsEnd to see whether the group still runs.
  IsEnd = true;
  EndTestingEvent(result, test);
}
