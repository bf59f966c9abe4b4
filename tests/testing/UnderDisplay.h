#pragma once
// Windowed tests: the test runs itself again in a child process under a
// virtual display (xvfb-run), with `variable` set so that the child does the
// windowed work; the parent only checks that the child passed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_support {

inline void RunUnderDisplay(const char* variable) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
  const std::string cmd = std::string(variable) +
                          "=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 640x480x24\" /proc/" +
                          std::to_string(::getpid()) + "/exe --gtest_filter=" + filter + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << " (run it by hand for the details)";
}

}  // namespace testing_support
