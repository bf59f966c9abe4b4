// The credits under a virtual display: the menu's credits button opens them and
// the lines rise over the dark panel, the oldest fainter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/BaseProfile.h"
#include "engine/prefs/Prefs.h"
#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool Panel(Rgb c) { return c.r < 20 && c.g < 25 && c.b < 35; }
bool Ink(Rgb c) { return c.r > 35 && std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 30; }
bool BrightInk(Rgb c) { return c.r > 170 && c.g > 170 && c.b > 170; }

int Count(const engine::render::Texture& t, int x0, int y0, int x1, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += ok(testing_support::PixelAt(t, x, y));
  return n;
}

TEST(CreditsScreenshot, TheMenusCreditsButtonOpensTheRollWithFadingLines) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string stem =
      (std::filesystem::temp_directory_path() / ("bayside-credits-shot-" + std::to_string(::getpid()))).string();
  const std::string prefs = stem + ".db", replay = stem + ".json";
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(prefs + ext);
  // Measured already: a first start spends its first seconds on the benchmark.
  engine::Prefs::Open(prefs);
  BaseProfile::StoreValue(true, "PerformanceDetected");
  engine::Prefs::Close();
  // The credits button sits 340 from the left edge, 45 below the top (the replay's origin is bottom-left).
  std::ofstream(replay) << R"({ "events": [ { "frame": 40, "mouse": 0, "x": 340, "y": 675 },
    { "frame": 41, "mouse": 0, "down": true, "x": 340, "y": 675 },
    { "frame": 43, "mouse": 0, "down": false, "x": 340, "y": 675 } ] })";
  auto shot = testing_support::CaptureGame("Menu", 300, {prefs, replay});
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(prefs + ext);
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  EXPECT_GT(Count(*shot, 0, 100, 300, 600, Panel), 300 * 500 * 9 / 10) << "the credits panel covers the menu";
  // Lines in the middle column, the newest (lowest) brightest.
  const int upper = Count(*shot, 340, 280, 940, 400, Ink), lower = Count(*shot, 340, 580, 940, 700, Ink);
  EXPECT_GT(upper, 500) << "older lines higher up";
  EXPECT_GT(lower, 500) << "newer lines near the start place";
  EXPECT_GT(Count(*shot, 340, 580, 940, 700, BrightInk), Count(*shot, 340, 280, 940, 400, BrightInk) + 300)
      << "the older lines have faded";
  EXPECT_LT(Count(*shot, 0, 100, 300, 600, Ink), 50) << "nothing outside the column";
}

}  // namespace
