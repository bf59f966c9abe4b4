// The live tuning window in the city under a virtual display: F7 shows it at
// the right edge with a row per camera parameter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool WindowBackground(Rgb c) { return c.r < 35 && c.g < 35 && c.b < 40; }
// A slider's or a field's frame over the window.
bool Frame(Rgb c) { return c.b > 70 && c.b > c.r + 30 && c.r < 90; }
bool LabelInk(Rgb c) { return c.r > 180 && c.g > 180 && c.b > 180; }

int Count(const engine::render::Texture& t, int x0, int y0, int x1, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += ok(testing_support::PixelAt(t, x, y));
  return n;
}

TEST(LiveGuiScreenshot, F7ShowsTheWindowAtTheRightEdgeWithARowPerParameter) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-live-gui-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [ { "frame": 5, "key": "F7", "down": true },
                                             { "frame": 6, "key": "F7", "down": false } ] })";
  auto shot = testing_support::CaptureGame("Game", 40, {"", replay.string()});
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  // The window is 400 wide, 10 from the right edge, shrunk to the screen's height.
  int frames = 0, rows = 0;
  for (int y = 70; y < 700; y += 4) {
    const bool frame = Frame(testing_support::PixelAt(*shot, 1180, y));
    if (frame && !frames) ++rows;
    frames = frame ? frames + 1 : 0;
  }
  EXPECT_GE(rows, 15) << "slider rows down the window's control column";
  EXPECT_GT(Count(*shot, 880, 40, 1240, 700, WindowBackground), 40000) << "the window's dark background";
  EXPECT_GT(Count(*shot, 880, 75, 1010, 700, LabelInk), 1500) << "the parameter names in the label column";
  EXPECT_FALSE(WindowBackground(testing_support::PixelAt(*shot, 640, 100))) << "the city shows left of it";
}

}  // namespace
