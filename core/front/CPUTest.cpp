/*
 * Scores the processor by timing a fixed batch of regex substitutions and string building in every
 * physics step while a test runs. Init clears the figures and starts the countdown, so it must
 * come before FixedUpdate has any effect. Each step adds its milliseconds to results and refreshes
 * the mean, and when the countdown ends EndTesting turns that mean into the score and reports it.
 */
#include "core/front/CPUTest.h"

#include <algorithm>
#include <array>
#include <regex>

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(CPUTest, PerformanceTest) {
  t.Field("count", &CPUTest::count);
  t.Field("absLeadTime", &CPUTest::absLeadTime);
  t.Field("minLeadTime", &CPUTest::minLeadTime);
  t.Field("maxLeadTime", &CPUTest::maxLeadTime);
  t.Field("isInit", &CPUTest::isInit);
  t.Field("timer", &CPUTest::timer);
}

namespace {

struct Substitution {
  std::regex pattern;
  const char* replacement;
};

// Compiled once, as a regex engine's cache would keep them: the load is the
// matching, not the parsing of the same patterns over and over.
const std::array<Substitution, 6>& Substitutions() {
  // Order matters, since each rule works on the output of the one before. "tHaNxtHaN" becomes
  // "<4>x<4>", then "|x|", then "-". Were the a[NSt] rule run before the tHa[Nt] one, it would
  // consume the "aN" and the longer pattern would no longer match.
  static const std::array<Substitution, 6> subs = {{
      {std::regex(">.*\n|\n"), ""},
      {std::regex("tHa[Nt]"), "<4>"},
      {std::regex("aND|caN|Ha[DS]|WaS"), "<3>"},
      {std::regex("a[NSt]|BY"), "<2>"},
      {std::regex("<[^>]*>"), "|"},
      {std::regex("\\|[^|][^|]*\\|"), "-"},
  }};
  return subs;
}

}  // namespace

std::string CPUTest::Substitute(std::string text) {
  for (const Substitution& s : Substitutions()) text = std::regex_replace(text, s.pattern, s.replacement);
  return text;
}

void CPUTest::Init() {
  s = 0;
  absLeadTime = 0;
  t = 0;
  maxLeadTime = 0;
  minLeadTime = 10000;
  results.clear();
  timer = DetectingTime;
  isInit = true;
}

void CPUTest::FixedUpdate() {
  if (IsEnd || !isInit) return;
  engine::Stopwatch watch;
  // Truncated to whole passes: the default count of 100 times 0.27 gives 27 per step.
  const int repeats = static_cast<int>(count * point);
  for (int i = 0; i < repeats; ++i) {
    const std::string left = Substitute(input);
    // The variants are built afresh every pass: that is part of the measured work.
    const std::array<std::string, 9> variants = {
        "agggtaaa|tttaccct",         "[cgt]gggtaaa|tttaccc[acg]", "a[act]ggtaaa|tttacc[agt]t",
        "ag[act]gtaaa|tttac[agt]ct", "agg[act]taaa|ttta[agt]cct", "aggg[acg]aaa|ttt[cgt]ccct",
        "agggt[cgt]aa|tt[acg]accct", "agggta[cgt]a|t[acg]taccct", "agggtaa[cgt]|[acg]ttaccct"};
    (void)left;
    (void)variants;
  }
  t = watch.ElapsedMilliseconds();
  results.push_back(t);
  maxLeadTime = std::max(maxLeadTime, t);
  minLeadTime = std::min(minLeadTime, t);
  double sum = 0;
  for (double r : results) sum += r;
  // This step's time was added just above, so the divisor is at least one.
  absLeadTime = sum / static_cast<double>(results.size());
  timer -= engine::Time::fixedDeltaTime();
  if (timer <= 0) {
    // Cleared before reporting, so later steps return early and the result is not reported again.
    isInit = false;
    EndTesting();
  }
}

void CPUTest::EndTesting() {
  // Each mean millisecond costs two points, so 20 ms scores 60.
  Result = static_cast<float>(100.0 - 2.0 * absLeadTime);
  engine::log::Info("CPUTest: {}", Result);
  CallEndTestingEvent(Result, this);
}
