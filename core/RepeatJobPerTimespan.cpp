/*
 * Polls count completed periods and run the action at most once each.
 */
#include "core/RepeatJobPerTimespan.h"

#include "engine/time/Time.h"

RepeatJobPerTimespan::RepeatJobPerTimespan(std::function<void()> action, int count, float timeSpan)
    : action(std::move(action)), count(count), timeSpan(timeSpan), startedTime(engine::Time::time()) {}

bool RepeatJobPerTimespan::keepWaiting() {
  if (repeatCount >= count) return false;
  const double now = engine::Time::time();
  if (now - startedTime >= timeSpan) {
    startedTime = now;
    // Counted even when the action is empty, so the wait still ends.
    ++repeatCount;
    if (action) action();
  }
  return true;
}
