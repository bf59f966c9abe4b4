/*
 * Keeps the game clock the frame loop advances, and converts between calendar dates and file-time
 * ticks. BeginFrame adds the scaled delta to an accumulator; NextFixedStep then takes out one step
 * length per call until it returns false, with EndFixedStep after each step. The file-time half
 * rests on a day count with day 0 at 1970-01-01, which FromLocal builds and DateOf takes apart.
 */
#include "engine/time/Time.h"

#include <ctime>

namespace engine {
namespace {
const auto startup = std::chrono::steady_clock::now();
// Scaled seconds not yet used up by fixed steps; the remainder carries over to the next frame.
double fixedAccumulator = 0;
}  // namespace

double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - startup).count();
}

void Time::Driver::Reset() {
  time_ = unscaledTime_ = fixedTime_ = levelLoadTime_ = 0;
  deltaTime_ = unscaledDeltaTime_ = 0;
  fixedDeltaTime_ = 0.02f;
  timeScale_ = 1;
  frameCount_ = 0;
  inFixed_ = false;
  fixedAccumulator = 0;
}

// A negative delta counts as 0. At time scale 0.5, a 0.1 s frame adds 0.1 to unscaled time but
// 0.05 to game time and to the accumulator.
float Time::Driver::BeginFrame(float unscaledDelta) {
  if (unscaledDelta < 0) unscaledDelta = 0;
  ++frameCount_;
  unscaledDeltaTime_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  deltaTime_ = unscaledDelta * timeScale_;
  time_ += deltaTime_;
  fixedAccumulator += deltaTime_;
  return deltaTime_;
}

// With 1/60 s frames and a 0.02 s step, the first frame gives no step and the next five give one
// each.
bool Time::Driver::NextFixedStep() {
  // A small tolerance so that 1/60 s frames give the exact 0.02 s rhythm without drift.
  if (fixedAccumulator + 1e-9 < fixedDeltaTime_) return false;
  fixedAccumulator -= fixedDeltaTime_;
  fixedTime_ += fixedDeltaTime_;
  inFixed_ = true;
  return true;
}

// Until this is called, Time::time() and deltaTime() keep returning the fixed-step values.
void Time::Driver::EndFixedStep() { inFixed_ = false; }

namespace filetime {
namespace {
// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t EpochDelta = 11644473600LL;
std::int64_t (*testClock)() = nullptr;

// Counts years from March, so the leap day falls at the end of a year and January and February
// belong to the year before. 1970-01-01 becomes year 1969, day 306, and comes out as 0.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097LL + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

std::int64_t Now() {
  if (testClock) return testClock();
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // FromLocal takes whole seconds, so the microseconds are added apart, ten ticks to each.
  const auto sub = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  return FromLocal(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec) +
         sub * 10;
}

// Fields are not range-checked: January 32 counts as February 1.
std::int64_t FromLocal(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
  return (secs + EpochDelta) * TicksPerSecond;
}

Date DateOf(std::int64_t ft) {
  std::int64_t secs = ft / TicksPerSecond - EpochDelta;
  // Rounds down before 1970 as well: second -1 gives day -1, which is 1969-12-31.
  std::int64_t z = (secs >= 0 ? secs : secs - 86399) / 86400;
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // Month 0 is March, so 9 is December and 10 is January, which belongs to the next calendar year.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

void SetClockForTests(std::int64_t (*clock)()) { testClock = clock; }
}  // namespace filetime

}  // namespace engine
