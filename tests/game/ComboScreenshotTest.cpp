// The kill-combo meter under a virtual display: hidden over the city until a
// kill, then its gold caption and orange time-left bar at the top of the HUD.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Image.h"
#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

int CountIn(const engine::render::Texture& t, int x0, int y0, int x1, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += ok(testing_support::PixelAt(t, x, y)) ? 1 : 0;
  return n;
}

bool Gold(Rgb c) { return c.r > 200 && c.g > 160 && c.g < 230 && c.b < 110; }
bool Orange(Rgb c) { return c.r > 200 && c.g > 110 && c.g < 180 && c.b < 80; }

// The meter's caption and bar, in pixels of the 1280x720 frame.
constexpr int CaptionTop = 100, CaptionBottom = 148, BarTop = 151, BarBottom = 166;
constexpr int MeterLeft = 460, MeterRight = 820;

TEST(ComboScreenshot, AKickKillShowsTheMeterThatWasHidden) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto before = testing_support::CaptureGame("Game", 60);
  ASSERT_TRUE(before);
  EXPECT_LT(CountIn(*before, MeterLeft, CaptionTop, MeterRight, BarBottom, Gold), 5) << "no caption without a combo";
  EXPECT_LT(CountIn(*before, MeterLeft, BarTop, MeterRight, BarBottom, Orange), 5) << "nor its bar";

  // The punching bag beside the hero is in the kick's reach from the start.
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-combo-kick-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [ { "frame": 30, "key": "B", "down": true },
    { "frame": 32, "key": "B", "down": false } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 100, with);
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  EXPECT_GT(CountIn(*shot, MeterLeft, CaptionTop, MeterRight, CaptionBottom, Gold), 150)
      << "the caption \"X1 COMBO with SuperKick\"";
  EXPECT_GT(CountIn(*shot, MeterLeft, BarTop, MeterRight, BarBottom, Orange), 1000) << "the time-left bar, still full";
}

}  // namespace
