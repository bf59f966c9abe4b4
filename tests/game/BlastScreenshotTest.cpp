// A grenade at the dummy ahead, seen from behind the hero: first the flash of
// the blast on both sides of him, then, once its particles are gone, the fire
// the grenade left burning at the dummy's feet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

// Seven presses of the weapon key reach the grenade launcher; aim, one shot.
// The grenade strikes the dummy 12 m ahead on frame 121.
const char* const GrenadeReplay = R"({ "events": [
  { "frame": 20, "key": "Tab", "down": true }, { "frame": 22, "key": "Tab", "down": false },
  { "frame": 26, "key": "Tab", "down": true }, { "frame": 28, "key": "Tab", "down": false },
  { "frame": 32, "key": "Tab", "down": true }, { "frame": 34, "key": "Tab", "down": false },
  { "frame": 38, "key": "Tab", "down": true }, { "frame": 40, "key": "Tab", "down": false },
  { "frame": 44, "key": "Tab", "down": true }, { "frame": 46, "key": "Tab", "down": false },
  { "frame": 50, "key": "Tab", "down": true }, { "frame": 52, "key": "Tab", "down": false },
  { "frame": 56, "key": "Tab", "down": true }, { "frame": 58, "key": "Tab", "down": false },
  { "frame": 75, "key": "R", "down": true },
  { "frame": 95, "key": "F", "down": true }, { "frame": 100, "key": "F", "down": false } ] })";

engine::render::TexturePtr GrenadeShot(int frames) {
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-grenade-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << GrenadeReplay;
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", frames, with);
  std::filesystem::remove(replay);
  return shot;
}

// Pixels beside the hero's body (his torso and the dummy behind it left out), from row y0 to y1.
int CountBesideTheHero(const engine::render::Texture& shot, int y0, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 450; x < 730; ++x)
      if ((x < 600 || x >= 680) && ok(testing_support::PixelAt(shot, x, y))) ++n;
  return n;
}

TEST(BlastScreenshot, TheGrenadesBlastFlashesAroundTheHero) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = GrenadeShot(130);
  ASSERT_TRUE(shot);
  const int flash = CountBesideTheHero(*shot, 200, 470, [](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 200; });
  EXPECT_GT(flash, 5000) << "near-white blast particles beside the hero";
}

TEST(BlastScreenshot, TheFireBurnsOnAtTheDummysFeetAfterTheBlast) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = GrenadeShot(270);
  ASSERT_TRUE(shot);
  const int flames = CountBesideTheHero(*shot, 370, 470, [](Rgb c) { return c.r > 230 && c.g > 150 && c.b < 200; });
  EXPECT_GT(flames, 2000) << "yellow and orange flames low on the street";
}

}  // namespace
