#pragma once
// The text-processing load: every physics step runs the substitutions of the
// regex-redux benchmark over the input text a number of times, and the mean
// milliseconds per step make the score (5 ms scores 90, 50 ms or more 0).
//
// The input is an empty text, as on a phone: a desktop game started from a
// terminal must not block on, or be scored by, what is typed into it.
#include <string>
#include <vector>

#include "core/front/PerformanceTest.h"

class CPUTest : public PerformanceTest {
 public:
  static constexpr double point = 0.27;
  static constexpr double MaxLeadTime = 50;

  float count = 100;
  double t = 0;
  double absLeadTime = 0;
  double minLeadTime = 10000;
  double maxLeadTime = 0;
  bool isInit = false;
  float timer = 0;
  std::vector<double> results;
  float s = 0;

  void Init() override;
  void EndTesting() override;
  void FixedUpdate() override;

  // One pass of the substitutions over a text; the text that is left.
  static std::string Substitute(std::string text);

  // The text the load works on.
  std::string input;
};
