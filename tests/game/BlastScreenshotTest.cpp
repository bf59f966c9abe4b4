// A grenade at the dummy ahead, seen from behind the hero and compared with the
// same run without the shot: first the blast's particles on both sides of him,
// then, once they are gone, the fire the grenade left burning at the dummy's feet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

// The grenade launcher from the weapon-choice panel (Tab, its button); aim, one shot.
// The grenade strikes the dummy 12 m ahead on frame 121.
const char* const GrenadeReplay = R"({ "events": [
  { "frame": 20, "key": "Tab", "down": true }, { "frame": 22, "key": "Tab", "down": false },
  { "frame": 26, "touch": 0, "phase": "began", "x": 880, "y": 273 },
  { "frame": 28, "touch": 0, "phase": "ended", "x": 880, "y": 273 },
  { "frame": 75, "key": "R", "down": true },
  { "frame": 95, "key": "F", "down": true }, { "frame": 100, "key": "F", "down": false } ] })";

// The run with the shot, or the same run with the trigger never pulled.
engine::render::TexturePtr GrenadeShot(int frames, bool fire) {
  std::string events = GrenadeReplay;
  if (!fire) {
    const std::string trigger = R"(,
  { "frame": 95, "key": "F", "down": true }, { "frame": 100, "key": "F", "down": false })";
    events.erase(events.find(trigger), trigger.size());
  }
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-grenade-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << events;
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", frames, with);
  std::filesystem::remove(replay);
  return shot;
}

struct Changed {
  int pixels = 0;  // differing from the run without the shot
  int warm = 0;    // of those, bright and warm like flames
};

// Pixels beside the hero's body (his torso and the dummy behind it left out), rows y0 to y1.
Changed BesideTheHero(const engine::render::Texture& shot, const engine::render::Texture& plain, int y0, int y1) {
  Changed c;
  for (int y = y0; y < y1; ++y)
    for (int x = 450; x < 730; ++x) {
      if (x >= 600 && x < 680) continue;
      const Rgb p = testing_support::PixelAt(shot, x, y), q = testing_support::PixelAt(plain, x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= 60) continue;
      ++c.pixels;
      if (p.r > 200 && p.r >= p.g && p.g >= p.b && p.r - p.b > 60) ++c.warm;
    }
  return c;
}

TEST(BlastScreenshot, TheGrenadesBlastFillsTheViewAroundTheHero) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = GrenadeShot(130, true), plain = GrenadeShot(130, false);
  ASSERT_TRUE(shot && plain);
  EXPECT_GT(BesideTheHero(*shot, *plain, 180, 470).pixels, 5000) << "the blast's particles beside the hero";
}

TEST(BlastScreenshot, TheFireBurnsOnAtTheDummysFeetOnceTheBlastIsGone) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = GrenadeShot(270, true), plain = GrenadeShot(270, false);
  ASSERT_TRUE(shot && plain);
  const Changed low = BesideTheHero(*shot, *plain, 370, 470);
  EXPECT_GT(low.warm, 1500) << "yellow and orange flames low on the street";
}

}  // namespace
