/*
 * Tests cool-down and calendar-day checks against a clock that the tests set themselves. Start
 * times are 64-bit tick counts, while cool-down lengths are whole seconds.
 */
#include "core/TimeManager.h"

#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {
using engine::filetime::FromLocal;
using engine::filetime::TicksPerSecond;

// The clock hook takes a plain function, which cannot capture anything, so the current time is
// kept in a global.
std::int64_t fakeNow = 0;
std::int64_t FakeClock() { return fakeNow; }

class TimeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::filetime::SetClockForTests(&FakeClock); }
  // Removes the fake clock, so that tests running later in this process do not see a frozen time.
  void TearDown() override { engine::filetime::SetClockForTests(nullptr); }
  static void At(int y, int mo, int d, int h, int mi, int s) { fakeNow = FromLocal(y, mo, d, h, mi, s); }
};

TEST_F(TimeManagerTest, CoolDownsCountWholeSecondsTowardZero) {
  At(2026, 3, 10, 12, 0, 0);
  EXPECT_FALSE(TimeManager::OnCoolDown(fakeNow - 1, 0));
  // A length of 0 is over in the very tick it starts.
  EXPECT_FALSE(TimeManager::OnCoolDown(fakeNow, 0));
  EXPECT_TRUE(TimeManager::OnCoolDown(fakeNow - 9 * TicksPerSecond, 10));

  // 2.9 s before the end of a 10 s cool-down.
  const std::int64_t start = fakeNow - 71 * TicksPerSecond / 10;
  EXPECT_EQ(TimeManager::RemainingCooldawn(start, 10), 2);
  // 1.5 s after the end: truncated toward zero, not floored.
  EXPECT_EQ(TimeManager::RemainingCooldawn(fakeNow - 115 * TicksPerSecond / 10, 10), -1);
}

TEST_F(TimeManagerTest, AbsurdStoredValuesSaturateInsteadOfWrapping) {
  At(2026, 3, 10, 12, 0, 0);
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // Start plus length would overflow 64 bits here; a wrapped sum would lie in the past and end the
  // cool-down.
  EXPECT_TRUE(TimeManager::OnCoolDown(fakeNow, kMax));
  EXPECT_EQ(TimeManager::RemainingCooldawn(fakeNow, kMax), std::numeric_limits<int>::max());
  EXPECT_FALSE(TimeManager::OnCoolDown(fakeNow, -kMax));
}

TEST_F(TimeManagerTest, AnotherDayFollowsTheLocalCalendarDate) {
  At(2026, 3, 10, 0, 0, 30);
  // Only 90 seconds apart, but midnight lies between them; elapsed time plays no part.
  EXPECT_TRUE(TimeManager::AnotherDay(FromLocal(2026, 3, 9, 23, 59, 0)));
  EXPECT_FALSE(TimeManager::AnotherDay(FromLocal(2026, 3, 10, 0, 0, 10)));
  EXPECT_TRUE(TimeManager::AnotherDay(0));
  At(2027, 1, 1, 0, 1, 0);
  EXPECT_TRUE(TimeManager::AnotherDay(FromLocal(2026, 12, 31, 23, 59, 59)));
}

}  // namespace
