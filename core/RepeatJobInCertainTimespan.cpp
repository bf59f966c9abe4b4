/*
 * Each poll checks the span first, then runs the action at most once.
 */
#include "core/RepeatJobInCertainTimespan.h"

#include "engine/time/Time.h"

RepeatJobInCertainTimespan::RepeatJobInCertainTimespan(std::function<void()> action, float interval, float timeSpan)
    : action(std::move(action)),
      startTime(engine::Time::time()),
      lastJobTime(startTime),
      interval(interval),
      timeSpan(timeSpan) {}

bool RepeatJobInCertainTimespan::keepWaiting() {
  const double now = engine::Time::time();
  if (now - startTime > timeSpan) return false;
  if (now - lastJobTime >= interval) {
    // Counts from this poll, not the due time: interval 1 polled at 1.2 is next due at 2.2.
    lastJobTime = now;
    if (action) action();
  }
  return true;
}
