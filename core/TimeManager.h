#pragma once
// Cool-downs and day changes on the device clock. Times are file-time numbers
// (100 ns ticks since 1601-01-01, read from the local clock); cool-downs are
// whole seconds. The daily bonus, daily sales and item cool-downs store their
// start times in this form.
#include <cstdint>

class TimeManager {
 public:
  static bool OnCoolDown(std::int64_t cdStartTime, std::int64_t cooldown);
  // Whole seconds left (truncated toward zero); negative once the cool-down is over.
  static int RemainingCooldawn(std::int64_t cdStartTime, std::int64_t cooldown);
  // True when today's local date is later than the local date of the start time.
  static bool AnotherDay(std::int64_t cdStartTime);
};
