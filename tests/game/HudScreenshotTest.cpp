// The game HUD under a virtual display: money and health over the city, and
// the exit dialog's Chinese header over the paused HUD.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Image.h"
#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

// Pixels of a box (from the top-left) that pass a test: text is thin, so it is
// found by counting rather than by one probe.
int CountIn(const engine::render::Texture& t, int x0, int y0, int x1, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += ok(testing_support::PixelAt(t, x, y)) ? 1 : 0;
  return n;
}

bool Gold(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 140; }
bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST(HudScreenshot, ShowsMoneyHealthAndThePauseButton) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("Game", 20);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(
      *shot, {
                 {"the red health bar, top-left", 160, 38, [](Rgb c) { return c.r > 180 && c.g < 80 && c.b < 80; }},
                 {"the blue pause button, top-right", 1240, 80, [](Rgb c) { return c.b > 180 && c.r < 80; }},
             });
  EXPECT_GT(CountIn(*shot, 1080, 28, 1170, 64, Gold), 30) << "the gold money text \"$ 0\" left of the pause button";
  EXPECT_GT(CountIn(*shot, 318, 56, 380, 78, White), 20) << "the experience text beside its bar";
}

TEST(HudScreenshot, TheExitDialogShowsItsHeaderOverThePausedHud) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  // Escape opens the pause panel; its exit button (at 0, -100 of 1080 lines,
  // scaled to 720) asks for confirmation.
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-hud-exit-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [ { "frame": 10, "key": "Escape", "down": true },
    { "frame": 11, "key": "Escape", "down": false }, { "frame": 40, "mouse": 0, "x": 640, "y": 293 },
    { "frame": 41, "mouse": 0, "down": true, "x": 640, "y": 293 },
    { "frame": 42, "mouse": 0, "down": false, "x": 640, "y": 293 } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 80, with);
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot,
                                {
                                    {"the green Yes button", 400, 480, [](Rgb c) { return c.g > 130 && c.r < 80; }},
                                    {"the red No button", 760, 480, [](Rgb c) { return c.r > 150 && c.g < 80; }},
                                    {"the sky, dimmed by the pause panel", 1200, 60, [](Rgb c) { return c.b < 90; }},
                                });
  EXPECT_GT(CountIn(*shot, 560, 190, 720, 232, White), 150) << "the header 退出游戏";
  EXPECT_GT(CountIn(*shot, 575, 312, 705, 348, White), 80) << "the message 你确定吗?";
  EXPECT_LT(CountIn(*shot, 560, 100, 720, 140, White), 5) << "nothing written above the header";
}

}  // namespace
