// The city scene in the game under a virtual display: the hero stands on the
// street seen from behind, the sky above.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Image.h"
#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25; }

TEST(GameScreenshot, ShowsTheHeroOnTheStreetFromBehind) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("Game", 20);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(
      *shot,
      {
          {"the hero's light grey left leg, centre-bottom", 618, 560, [](Rgb c) { return Greyish(c) && c.r > 120; }},
          {"the hero's back, at the centre", 640, 400, [](Rgb c) { return Greyish(c) && c.r > 120; }},
          {"the dark street beside him", 400, 620, [](Rgb c) { return Greyish(c) && c.r < 90; }},
          {"the dark street on the other side", 880, 620, [](Rgb c) { return Greyish(c) && c.r < 90; }},
          {"sky, blue above the street", 800, 100, [](Rgb c) { return c.b > 180 && c.b > c.r + 40; }},
      });
}

// The pistol taken from the weapon-choice panel, then a few shots while aiming: the crosshair stays over the point
// aimed at and the ammunition text in the lower right corner shows what is left.
TEST(GameScreenshot, AfterAFewPistolShotsTheCrosshairAndAmmunitionShow) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-pistol-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [
      { "frame": 20, "key": "Tab", "down": true }, { "frame": 22, "key": "Tab", "down": false },
      { "frame": 26, "touch": 0, "phase": "began", "x": 720, "y": 433 },
      { "frame": 28, "touch": 0, "phase": "ended", "x": 720, "y": 433 },
      { "frame": 40, "key": "R", "down": true },
      { "frame": 55, "key": "F", "down": true }, { "frame": 170, "key": "F", "down": false } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 180, with);
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot, {
                                           {"the white crosshair above the screen's centre", 640, 320,
                                            [](Rgb c) { return c.r > 215 && c.g > 215 && c.b > 215; }},
                                       });
  int bright = 0;
  for (int y = 655; y < 700; ++y)
    for (int x = 1150; x < 1270; ++x) {
      const Rgb c = testing_support::PixelAt(*shot, x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++bright;
    }
  EXPECT_GT(bright, 20) << "the ammunition text is drawn in the lower right corner";
}

// Aiming with the pistol puts the view over his right shoulder: the look keys tip it onto the dummy
// ahead, the crosshair turns red on it near the screen's middle, and the hero stands to the left of
// it, not over it.
TEST(GameScreenshot, TheAimViewLooksOverHisShoulderAtTheDummy) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-aimview-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [
      { "frame": 20, "key": "Tab", "down": true }, { "frame": 22, "key": "Tab", "down": false },
      { "frame": 26, "touch": 0, "phase": "began", "x": 720, "y": 433 },
      { "frame": 28, "touch": 0, "phase": "ended", "x": 720, "y": 433 },
      { "frame": 70, "key": "R", "down": true },
      { "frame": 90, "key": "J", "down": true }, { "frame": 92, "key": "J", "down": false },
      { "frame": 92, "key": "K", "down": true }, { "frame": 95, "key": "K", "down": false } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 150, with);
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  int red = 0;
  for (int y = 300; y < 420; ++y)
    for (int x = 590; x < 690; ++x) {
      const Rgb c = testing_support::PixelAt(*shot, x, y);
      if (c.r > 200 && c.g < 60 && c.b < 60) ++red;
    }
  EXPECT_GT(red, 20) << "the red crosshair on the dummy near the screen's middle";
  testing_support::ExpectPixels(*shot, {
                                           {"his light grey back, left of the middle", 330, 480,
                                            [](Rgb c) { return Greyish(c) && c.r > 150; }},
                                           {"the orange dummy under the crosshair, not his body", 640, 400,
                                            [](Rgb c) { return c.r > 170 && c.g > 90 && c.b < 90; }},
                                       });
}

}  // namespace
