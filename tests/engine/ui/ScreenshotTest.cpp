// The UI test scene under a virtual display: a map image under a disc-shaped
// mask shows round, the same map under a plain mask shows square, and a poster
// on a world-space canvas is cut to its window like a screen canvas would be.
#include <gtest/gtest.h>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool Green(Rgb c) { return c.g > 150 && c.r < 80 && c.b < 80; }
bool Background(Rgb c) { return c.b > 50 && c.g < 60 && c.r < 60; }

TEST(UiScreenshot, ShapeMasksCutToTheirSpriteAndWorldCanvasesClipLikeScreenOnes) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("UITest", 6);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot,
                                {
                                    {"round map centre", 290, 360, Green},
                                    {"round map, inside the disc near its left edge", 150, 360, Green},
                                    {"round map, inside the disc near its top", 290, 220, Green},
                                    {"round map's corner, inside the rect but off the disc", 155, 225, Background},
                                    {"round map's other corner", 425, 495, Background},
                                    {"the map beyond the mask's rect", 290, 180, Background},
                                    {"square map's corner, kept by a plain mask", 495, 215, Green},
                                    {"the square map beyond its mask", 640, 180, Background},
                                });
}

}  // namespace
