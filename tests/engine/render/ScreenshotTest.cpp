// Renders the test scene in the game under a virtual display and checks the
// picture at places where the scene puts known things.
#include "engine/render/Image.h"
#include "tests/testing/GameScreenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace engine;

namespace {

using testing_support::PixelAt;
using testing_support::Rgb;

TEST(Screenshot, TheTestSceneRendersWithLightFogParticlesLineAndUi) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("RenderTest", 8);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot, {
      {"lit red box", 530, 380, [](Rgb c) { return c.r > 150 && c.g < 70 && c.b < 70; }},
      {"box side in shade, darker than its lit face", 440, 400, [](Rgb c) { return c.r > 80 && c.r < 200 && c.g < 50; }},
      {"blue sphere", 795, 340, [](Rgb c) { return c.b > 150 && c.r < 80; }},
      {"sky, blue above the horizon", 640, 60, [](Rgb c) { return c.b > 180 && c.b > c.r + 40; }},
      {"grey ground", 200, 650, [](Rgb c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25 && c.r > 90; }},
      {"far green pillar lost in the fog colour", 640, 240, [](Rgb c) { return c.g < c.b + 10 && c.r > 150 && c.b > 170; }},
      {"the line, white to yellow", 640, 150, [](Rgb c) { return c.r > 220 && c.g > 220; }},
      {"the point light warms the ground", 640, 470, [](Rgb c) { return c.r > c.b + 25; }},
      {"the health bar of the canvas", 100, 126, [](Rgb c) { return c.r > 180 && c.g < 80; }},
      {"the canvas button", 1100, 640, [](Rgb c) { return c.g > 130 && c.g > c.r + 60; }},
  });
  // Some particle is bright near the emitter.
  bool spark = false;
  for (int y = 340; y < 420 && !spark; ++y)
    for (int x = 600; x < 680 && !spark; ++x) {
      const Rgb c = PixelAt(*shot, x, y);
      spark = c.r > 240 && c.g > 200 && c.b > 120;
    }
  EXPECT_TRUE(spark) << "no particle near the emitter";
}

}  // namespace

namespace {

TEST(Screenshot, TheSunCastsAShadowUnderABoxAndASpotLightsAConeOnTheGround) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("LightingTest", 6);
  ASSERT_TRUE(shot);
  auto grey = [](Rgb c) { return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; };
  const Rgb ground = PixelAt(*shot, 300, 550);
  EXPECT_TRUE(grey(ground) && ground.r > 100) << "sunlit ground " << ground.r << "," << ground.g << "," << ground.b;
  // Beside the box, away from the sun: the ground there gets only the ambient light.
  const Rgb shade = PixelAt(*shot, 585, 400);
  EXPECT_LT(shade.r, ground.r * 2 / 3) << "no shadow beside the box: " << shade.r << "," << shade.g << "," << shade.b;
  // The same distance on the sun's side of the box is lit.
  const Rgb front = PixelAt(*shot, 380, 400);
  EXPECT_TRUE(grey(front) && front.r > 100) << "ground on the sun's side " << front.r;
  // The spot light's pool: warm and bright in its middle, falling off to the plain ground outside the cone.
  const Rgb pool = PixelAt(*shot, 810, 400);
  EXPECT_GT(pool.r, ground.r + 60) << "spot light pool " << pool.r << "," << pool.g << "," << pool.b;
  EXPECT_GT(pool.r, pool.b + 40);
  const Rgb outside = PixelAt(*shot, 810, 520);
  EXPECT_TRUE(grey(outside)) << "ground outside the cone " << outside.r << "," << outside.g << "," << outside.b;
  EXPECT_LT(std::abs(outside.r - ground.r), 20);
}

}  // namespace
