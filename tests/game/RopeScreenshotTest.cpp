// The rope in flight under a virtual display: the player turns the camera
// toward a building, looks up and fires the rope; half a second into the
// flight the golden line runs from the hero's hand toward the wall.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

// The rope's colour (data/templates/Hero.json); nothing else in the street is this yellow.
bool RopeYellow(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 100; }

TEST(RopeScreenshot, TheRopeRunsFromTheHandMidFlight) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-rope-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [
      { "frame": 60, "key": "J", "down": true }, { "frame": 80, "key": "J", "down": false },
      { "frame": 90, "key": "I", "down": true }, { "frame": 100, "key": "I", "down": false },
      { "frame": 110, "key": "T", "down": true }, { "frame": 114, "key": "T", "down": false } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 160, with);
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  // Below the HUD's top row, whose money text is golden too.
  int rope = 0;
  for (int y = 150; y < shot->height(); ++y)
    for (int x = 0; x < shot->width(); ++x)
      if (RopeYellow(testing_support::PixelAt(*shot, x, y))) ++rope;
  EXPECT_GT(rope, 60) << "rope-coloured pixels in the picture";
  testing_support::ExpectPixels(
      *shot, {
                 {"sky, blue above the buildings", 1000, 120, [](Rgb c) { return c.b > 180 && c.b > c.r + 40; }},
             });
}

}  // namespace
