/*
 * Compares stored start times with the current file time. Both cool-down queries use one
 * saturating end time, so they agree on when a cool-down ends.
 */
#include "core/TimeManager.h"

#include "engine/time/Time.h"

#include <algorithm>
#include <limits>

namespace {
// Stored start times and cool-downs come from saved data: an absurd value must
// saturate rather than wrap around into "no cool-down".
std::int64_t EndOf(std::int64_t start, std::int64_t cooldown) {
  std::int64_t span = 0, end = 0;
  if (__builtin_mul_overflow(cooldown, engine::filetime::TicksPerSecond, &span))
    span = cooldown < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  // A sum overflows only when both operands have the same sign, so the sign of the span is enough
  // to pick the limit.
  if (__builtin_add_overflow(start, span, &end))
    end = span < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return end;
}
}  // namespace

bool TimeManager::OnCoolDown(std::int64_t cdStartTime, std::int64_t cooldown) {
  return engine::filetime::Now() < EndOf(cdStartTime, cooldown);
}

int TimeManager::RemainingCooldawn(std::int64_t cdStartTime, std::int64_t cooldown) {
  const std::int64_t end = EndOf(cdStartTime, cooldown);
  const std::int64_t now = engine::filetime::Now();
  std::int64_t left = 0;
  if (__builtin_sub_overflow(end, now, &left))
    left = end < now ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  // With 2.9 seconds left this gives 2, and with half a second left it gives 0 while OnCoolDown is
  // still true.
  const std::int64_t seconds = left / engine::filetime::TicksPerSecond;
  return static_cast<int>(std::clamp<std::int64_t>(seconds, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

bool TimeManager::AnotherDay(std::int64_t cdStartTime) {
  // Dates are compared, not elapsed hours: a start at 23:59 counts as another day two minutes
  // later.
  return engine::filetime::DateOf(engine::filetime::Now()) > engine::filetime::DateOf(cdStartTime);
}
