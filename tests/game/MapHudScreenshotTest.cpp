// The map side of the HUD on screen: the minimap shows the block north up with
// the hero's arrow, the developer showcase key posts a green log line in Chinese
// and puts the objective's mark on the inner frame beside the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool DarkStreet(Rgb c) { return c.r < 80 && c.g < 80 && c.b < 80 && std::abs(c.r - c.b) < 20; }
bool Ground(Rgb c) { return c.r > 90 && c.g > 100 && c.r < 190 && c.b < c.g; }
bool PoolBlue(Rgb c) { return c.b > 150 && c.b > c.r + 60; }
bool ArrowYellow(Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; }
bool MarkBright(Rgb c) { return c.r > 220 && c.g > 200; }
bool LogGreen(Rgb c) { return c.g > 140 && c.r < 90 && c.b < 90; }

int CountIn(const engine::render::Texture& t, int x0, int y0, int x1, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (ok(testing_support::PixelAt(t, x, y))) ++n;
  return n;
}

TEST(MapHudScreenshot, MinimapNorthUpWithTheHerosArrowAScreenMarkAndAGreenLogLine) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const auto replay =
      std::filesystem::temp_directory_path() / ("bayside-maphud-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [ { "frame": 5, "key": "F9", "down": true },
                                          { "frame": 6, "key": "F9", "down": false } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 40, with);
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  // The minimap: top-left under the bars, 200 pixels square, the hero at its centre (127, 243).
  testing_support::ExpectPixels(*shot,
                                {
                                    {"the hero's yellow arrow at the minimap's centre", 127, 243, ArrowYellow},
                                    {"the main street running south from the hero", 127, 314, DarkStreet},
                                    {"the cross street north of the hero, crossing the map", 55, 170, DarkStreet},
                                    {"ground west of the main street", 55, 235, Ground},
                                    {"the pool east of the hero", 190, 243, PoolBlue},
                                });
  EXPECT_GT(CountIn(*shot, 1125, 385, 1180, 435, MarkBright), 80)
      << "the objective's mark on the inner frame's right edge";
  EXPECT_GT(CountIn(*shot, 385, 660, 475, 692, LogGreen), 60) << "the green \"+50 经验\" line of the log";
}

}  // namespace
