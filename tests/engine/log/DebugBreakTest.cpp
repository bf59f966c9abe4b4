#include <gtest/gtest.h>

#include "engine/log/DebugBreak.h"

namespace {

// The test runs without a debugger: a break must neither trap nor end it.
TEST(DebugBreak, DoesNothingWithoutADebugger) {
  if (engine::log::DebuggerAttached()) GTEST_SKIP() << "a debugger is attached";
  engine::log::DebugBreak();
  SUCCEED();
}

}  // namespace
