// The on-foot touch controls over the city under a virtual display: the
// movement stick's ring and knob in the lower left, the fire button and the
// action buttons on the right, the street still visible between them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25; }

TEST(ControlsScreenshot, TheOnFootControlsShowOverTheCity) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("Game", 20);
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

}  // namespace
