// The on-foot touch controls over the city under a virtual display. On the
// desktop they show while the cursor is free: with Left Alt held, the movement
// stick's ring and knob in the lower left, the fire button and the action
// buttons on the right, the street still visible between them. While the keys
// and the locked mouse play they are gone and the street shows in their place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25; }

engine::render::TexturePtr CaptureWith(const std::string& events) {
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-controls-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << "{ \"events\": [" << events << "] }";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 20, with);
  std::filesystem::remove(replay);
  return shot;
}

TEST(ControlsScreenshot, WithLeftAltHeldTheOnFootControlsShowOverTheCity) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = CaptureWith(R"({ "frame": 2, "key": "LeftAlt", "down": true })");
  ASSERT_TRUE(shot);
  const Rgb street = testing_support::PixelAt(*shot, 400, 620);
  const Rgb ring = testing_support::PixelAt(*shot, 117, 533);
  testing_support::ExpectPixels(
      *shot,
      {
          {"the stick's light knob at rest, lower left", 187, 533, [](Rgb c) { return Greyish(c) && c.r > 150; }},
          {"the red fire button, lower right, below its label", 1203, 552,
           [](Rgb c) { return c.r > c.g + 60 && c.r > 140; }},
          {"the blue jump button beside it, below its label", 1090, 552, [](Rgb c) { return c.b > c.r + 40; }},
          {"the dark street between the stick and the hero", 400, 620, [](Rgb c) { return Greyish(c) && c.r < 90; }},
      });
  EXPECT_GT(ring.r, street.r + 20) << "the stick's ring lightens the street under it";
  EXPECT_TRUE(Greyish(ring));
}

TEST(ControlsScreenshot, InPlayWithTheLockedMouseTheControlsAreGone) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = CaptureWith(R"({ "frame": 2, "key": "D", "down": true }, { "frame": 4, "key": "D", "down": false })");
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(
      *shot, {
                 {"the dark street where the stick's knob was", 187, 533, [](Rgb c) { return Greyish(c) && c.r < 90; }},
                 {"no red fire button, lower right", 1203, 552, [](Rgb c) { return !(c.r > c.g + 60); }},
             });
}

}  // namespace
