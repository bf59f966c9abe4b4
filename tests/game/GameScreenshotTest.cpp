// The city scene in the game under a virtual display: the hero stands on the
// street seen from behind, the sky above.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Image.h"

namespace {

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string p = path;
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

Rgb At(const engine::render::Texture& t, int x, int yFromTop) {
  const engine::Color c = t.GetPixel(x, t.height() - 1 - yFromTop);
  return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}

bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25; }

TEST(GameScreenshot, ShowsTheHeroOnTheStreetFromBehind) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::filesystem::path game = std::filesystem::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  ASSERT_TRUE(std::filesystem::exists(game)) << game << " is not built";
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("bayside-game-" + std::to_string(::getpid()) + ".png");
  std::filesystem::remove(out);
  // Leak checks stay off in the child: the display and sound libraries keep
  // allocations of their own until exit.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x720x24\" \"" + game.string() +
                          "\" --scene Game --frames 20 --screenshot \"" + out.string() + "\" > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string error;
  auto shot = engine::render::LoadPng(out.string(), &error);
  std::filesystem::remove(out);
  ASSERT_TRUE(shot) << error;
  ASSERT_EQ(shot->width(), 1280);
  ASSERT_EQ(shot->height(), 720);

  struct Probe {
    const char* what;
    int x, y;  // pixels from the top-left
    bool (*ok)(Rgb);
  } probes[] = {
      {"the hero's light grey left leg, centre-bottom", 618, 560, [](Rgb c) { return Greyish(c) && c.r > 120; }},
      {"the hero's back, at the centre", 640, 400, [](Rgb c) { return Greyish(c) && c.r > 120; }},
      {"the dark street beside him", 400, 620, [](Rgb c) { return Greyish(c) && c.r < 90; }},
      {"the dark street on the other side", 880, 620, [](Rgb c) { return Greyish(c) && c.r < 90; }},
      {"sky, blue above the street", 800, 100, [](Rgb c) { return c.b > 180 && c.b > c.r + 40; }},
  };
  for (const auto& p : probes) {
    const Rgb c = At(*shot, p.x, p.y);
    EXPECT_TRUE(p.ok(c)) << p.what << " at " << p.x << "," << p.y << " is " << c.r << "," << c.g << "," << c.b;
  }
}

}  // namespace
