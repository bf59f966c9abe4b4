// The city scene in the game under a virtual display: the hero stands on the
// street seen from behind, the sky above.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
  testing_support::ExpectPixels(*shot, {
      {"the hero's light grey left leg, centre-bottom", 618, 560, [](Rgb c) { return Greyish(c) && c.r > 120; }},
      {"the hero's back, at the centre", 640, 400, [](Rgb c) { return Greyish(c) && c.r > 120; }},
      {"the dark street beside him", 400, 620, [](Rgb c) { return Greyish(c) && c.r < 90; }},
      {"the dark street on the other side", 880, 620, [](Rgb c) { return Greyish(c) && c.r < 90; }},
      {"sky, blue above the street", 800, 100, [](Rgb c) { return c.b > 180 && c.b > c.r + 40; }},
  });
}

}  // namespace
