#pragma once
// Game time: scaled and unscaled time and deltas, the fixed step, time scale,
// frame count. Read anywhere; advanced only by the runtime's frame loop.
#include <chrono>
#include <cstdint>

namespace engine {

class Time {
 public:
  // Seconds of game time since start-up and the last frame's delta (the step
  // length while inside a fixed step).
  static double time() { return inFixed_ ? fixedTime_ : time_; }
  static float deltaTime() { return inFixed_ ? fixedDeltaTime_ : deltaTime_; }
  static double unscaledTime() { return unscaledTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static double fixedTime() { return fixedTime_; }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step > 0 ? step : fixedDeltaTime_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static int frameCount() { return frameCount_; }
  static bool inFixedTimeStep() { return inFixed_; }
  // Game seconds since the active scene finished loading.
  static double timeSinceLevelLoad() { return time_ - levelLoadTime_; }
  // Wall-clock seconds since the process started (not scaled, not paused).
  static double realtimeSinceStartup();

  // The frame loop's side.
  struct Driver {
    static void Reset();
    // Starts a frame with the given unscaled delta; returns the scaled delta.
    static float BeginFrame(float unscaledDelta);
    // Fixed steps due this frame (none while the time scale is 0).
    static bool NextFixedStep();
    static void EndFixedStep();
    static void MarkLevelLoaded() { levelLoadTime_ = time_; }
  };

 private:
  static inline double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, levelLoadTime_ = 0;
  static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0, fixedDeltaTime_ = 0.02f, timeScale_ = 1;
  static inline int frameCount_ = 0;
  static inline bool inFixed_ = false;
};

// A high-resolution stopwatch.
class Stopwatch {
 public:
  Stopwatch() { Restart(); }
  void Restart() { start_ = std::chrono::steady_clock::now(); }
  double ElapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double ElapsedMilliseconds() const { return ElapsedSeconds() * 1000.0; }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Wall-clock times as file-time numbers: 100 ns ticks since 1601-01-01.
namespace filetime {
inline constexpr std::int64_t TicksPerSecond = 10'000'000;
// The local clock now (the local wall time counted as if it were UTC, so that
// local calendar dates fall out of plain division).
std::int64_t Now();
struct Date {
  int year, month, day;
  auto operator<=>(const Date&) const = default;
};
Date DateOf(std::int64_t fileTime);
// For tests: replaces the clock (nullptr restores it).
void SetClockForTests(std::int64_t (*clock)());
std::int64_t FromLocal(int year, int month, int day, int hour, int minute, int second);
}  // namespace filetime

}  // namespace engine
