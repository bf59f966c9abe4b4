#pragma once
// Named stopwatches for timing pieces of the camera code, and their report as
// text lines for the developer GUI.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Game::Character::Utils {

class Profiler {
 public:
  // Restarts the stopwatch of that name, making it on first use.
  static void Start(const std::string& key);
  // Throws std::out_of_range for a name that was never started.
  static void Stop(const std::string& key);
  // One line per stopwatch in name order: "name 12 [ms] | 12345 [us]".
  static std::vector<std::string> GetResults();
  static void Clear() { timeSegments().clear(); }

  // A report line from raw ticks of a clock of a frequency (ticks per second).
  // The microseconds are ticks / (frequency / 1,000,000) in whole numbers: a
  // clock slower than a microsecond has no microsecond column, so 0.
  static std::string FormatResult(const std::string& name, std::int64_t ticks, std::int64_t frequency);

 private:
  using Clock = std::chrono::steady_clock;
  struct Stopwatch {
    Clock::time_point started{};
    Clock::duration elapsed{0};
    bool running = false;
    Clock::duration Elapsed() const { return running ? elapsed + (Clock::now() - started) : elapsed; }
  };
  static std::map<std::string, Stopwatch>& timeSegments();
};

}  // namespace Game::Character::Utils
