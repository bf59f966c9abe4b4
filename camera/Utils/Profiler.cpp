/*
 * Times named stretches of code with stopwatches in one shared map and formats them as report
 * lines. A name must be started before it is stopped, and a stopwatch still running is reported
 * with its time so far.
 */
#include "camera/Utils/Profiler.h"

namespace Game::Character::Utils {

std::map<std::string, Profiler::Stopwatch>& Profiler::timeSegments() {
  static std::map<std::string, Stopwatch> segments;
  return segments;
}

void Profiler::Start(const std::string& key) {
  Stopwatch& w = timeSegments()[key];
  w.elapsed = Clock::duration{0};
  w.started = Clock::now();
  w.running = true;
}

void Profiler::Stop(const std::string& key) {
  Stopwatch& w = timeSegments().at(key);
  if (!w.running) return;
  w.elapsed += Clock::now() - w.started;
  w.running = false;
}

std::string Profiler::FormatResult(const std::string& name, std::int64_t ticks, std::int64_t frequency) {
  // Multiplying first keeps the whole-number division exact to the millisecond: 1,500,000 ticks at
  // 1,000,000,000 per second give 1 ms, and 1500 us below.
  const std::int64_t ms = frequency > 0 ? ticks * 1000 / frequency : 0;
  const std::int64_t ticksPerMicrosecond = frequency / 1000000;
  const std::int64_t us = ticksPerMicrosecond > 0 ? ticks / ticksPerMicrosecond : 0;
  return name + " " + std::to_string(ms) + " [ms] | " + std::to_string(us) + " [us]";
}

std::vector<std::string> Profiler::GetResults() {
  constexpr std::int64_t frequency = Clock::period::den / Clock::period::num;
  std::vector<std::string> out;
  out.reserve(timeSegments().size());
  for (const auto& [name, w] : timeSegments()) out.push_back(FormatResult(name, w.Elapsed().count(), frequency));
  return out;
}

}  // namespace Game::Character::Utils
