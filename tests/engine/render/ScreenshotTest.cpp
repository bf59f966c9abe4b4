// Renders the test scene in the game under a virtual display and checks the
// picture at places where the scene puts known things.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace engine;

namespace {

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  for (size_t start = 0; start <= p.size();) {
    const size_t end = std::min(p.find(':', start), p.size());
    if (std::filesystem::exists(std::filesystem::path(p.substr(start, end - start)) / program)) return true;
    start = end + 1;
  }
  return false;
}

struct Rgb {
  int r, g, b;
};

Rgb At(const render::Texture& t, int x, int yFromTop) {
  const Color c = t.GetPixel(x, t.height() - 1 - yFromTop);
  return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}

TEST(Screenshot, TheTestSceneRendersWithLightFogParticlesLineAndUi) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::filesystem::path game = std::filesystem::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  ASSERT_TRUE(std::filesystem::exists(game)) << game << " is not built";
  const std::filesystem::path out = std::filesystem::temp_directory_path() / ("bayside-shot-" + std::to_string(::getpid()) + ".png");
  std::filesystem::remove(out);
  // Leak checks stay off in the child: the display and sound libraries keep
  // allocations of their own until exit.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x720x24\" \"" + game.string() +
                          "\" --scene RenderTest --frames 8 --screenshot \"" + out.string() + "\" > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string error;
  auto shot = render::LoadPng(out.string(), &error);
  std::filesystem::remove(out);
  ASSERT_TRUE(shot) << error;
  ASSERT_EQ(shot->width(), 1280);
  ASSERT_EQ(shot->height(), 720);

  struct Probe {
    const char* what;
    int x, y;  // pixels from the top-left
    bool (*ok)(Rgb);
  } probes[] = {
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
  };
  for (const auto& p : probes) {
    const Rgb c = At(*shot, p.x, p.y);
    EXPECT_TRUE(p.ok(c)) << p.what << " at " << p.x << "," << p.y << " is " << c.r << "," << c.g << "," << c.b;
  }
  // Some particle is bright near the emitter.
  bool spark = false;
  for (int y = 340; y < 420 && !spark; ++y)
    for (int x = 600; x < 680 && !spark; ++x) {
      const Rgb c = At(*shot, x, y);
      spark = c.r > 240 && c.g > 200 && c.b > 120;
    }
  EXPECT_TRUE(spark) << "no particle near the emitter";
}

}  // namespace
