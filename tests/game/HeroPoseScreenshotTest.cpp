// The hero's poses under a virtual display: standing idle with the arms along
// the body, and in the air at the top of a jump, never the bind pose with the
// arms straight out to the sides.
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

// Each test plays the Game scene for a fixed number of frames, takes one picture and probes single
// pixels by colour, so a pose is judged by where hero grey and blue sky fall. The idle test sends
// no input; the jump test feeds key events through a temporary replay file. Greyish, neighbouring
// channels less than 25 apart, is the base of the hero and street checks.
bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25; }
// The floor of 110 parts him from the street, which the jump test takes as grey with red under 90.
bool HeroGrey(Rgb c) { return Greyish(c) && c.r > 110; }
bool Sky(Rgb c) { return c.b > 180 && c.b > c.r + 30; }

TEST(HeroPoseScreenshot, StandingIdleTheArmsHangAtTheSides) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("Game", 30);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot, {
                                           {"the left arm beside the hip", 586, 420, HeroGrey},
                                           {"the right arm beside the hip", 697, 440, HeroGrey},
                                           {"the back between them", 640, 400, HeroGrey},
                                           {"sky where an arm held out left would be", 540, 330, Sky},
                                       });
}

TEST(HeroPoseScreenshot, MidJumpTheHeroIsOffTheStreetWithHisArmsUp) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-jump-" + std::to_string(::getpid()) + ".json");
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // game reads it. Space goes down at frame 30 and the run ends at 48, 18 frames into the jump.
  std::ofstream(replay) << R"({ "events": [
      { "frame": 30, "key": "Space", "down": true }, { "frame": 34, "key": "Space", "down": false } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 48, with);
  // Removed before the assertion, which would return early on failure and leave the file behind.
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(
      *shot, {
                 {"the head, high in the picture", 640, 140, HeroGrey},
                 {"the left arm raised out to the side, lit or in shade", 562, 226, Greyish},
                 {"the right arm raised out to the side, lit or in shade", 722, 226, Greyish},
                 {"sky where an arm held straight out would be", 540, 188, Sky},
                 {"the street where his feet stood", 618, 560, [](Rgb c) { return Greyish(c) && c.r < 90; }},
             });
}

}  // namespace
