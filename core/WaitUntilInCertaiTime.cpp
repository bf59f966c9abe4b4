/*
 * Measures the span from construction, not from the first poll; an empty condition simply leaves
 * the time limit to end the wait.
 */
#include "core/WaitUntilInCertaiTime.h"

#include "engine/time/Time.h"

WaitUntilInCertaiTime::WaitUntilInCertaiTime(std::function<bool()> function, float timeSpan)
    : function(std::move(function)), timeSpan(timeSpan), startTime(engine::Time::time()) {}

bool WaitUntilInCertaiTime::keepWaiting() {
  if (function && function()) return false;
  return engine::Time::time() - startTime <= timeSpan;
}
