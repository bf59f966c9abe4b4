// The hero's first drive under a virtual display: he starts by the driver's side of the car
// parked at the south end of Main Street, takes it with the get-in key and
// drives off; the car is seen from behind with the car's touch panel, shown
// while Left Alt frees the cursor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/reflect/Json.h"
#include "tests/testing/GameScreenshot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Rgb;

bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25; }

// The game's data with the hero's spawn moved beside the car: every entry a
// link to the real one, only the Game scene rewritten.
fs::path DataWithHeroBesideTheCar(const std::string& tag) {
  const fs::path data = BAYSIDE_DATA_DIR;
  const fs::path dir = fs::temp_directory_path() / ("bayside-car-data-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  for (const auto& e : fs::directory_iterator(data / "scenes"))
    if (e.path().filename() != "Game.json") fs::create_symlink(e.path(), dir / "scenes" / e.path().filename());
  std::ifstream in(data / "scenes" / "Game.json");
  engine::Json game = engine::Json::parse(in);
  for (auto& o : game["objects"])
    if (o.value("template", "") == "Hero") {
      o["position"] = {-4.8, 0, -47};
      o["rotation"] = {0, 180, 0};
    }
  std::ofstream(dir / "scenes" / "Game.json") << game.dump(1);
  return dir;
}

TEST(CarScreenshot, TheCarIsSeenFromBehindWithTheCarPanel) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string tag = std::to_string(::getpid());
  const fs::path data = DataWithHeroBesideTheCar(tag);
  const fs::path replay = fs::temp_directory_path() / ("bayside-car-" + tag + ".json");
  std::ofstream(replay) << R"({ "events": [ { "frame": 40, "key": "Y", "down": true },
    { "frame": 42, "key": "Y", "down": false }, { "frame": 330, "key": "W", "down": true },
    { "frame": 400, "key": "LeftAlt", "down": true } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 420, with, data.string());
  fs::remove(replay);
  fs::remove_all(data);
  ASSERT_TRUE(shot);
  const Rgb street = testing_support::PixelAt(*shot, 300, 690);
  const Rgb wheel = testing_support::PixelAt(*shot, 75, 540);
  testing_support::ExpectPixels(
      *shot,
      {
          {"the red back of the car, bottom centre", 640, 650, [](Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }},
          {"its light blue cabin above", 640, 530, [](Rgb c) { return c.b > c.r + 30 && c.b > 150; }},
          {"the car panel's get-out button, top right", 1060, 140,
           [](Rgb c) { return c.r > c.b + 40 && c.g > c.b + 20; }},
          {"the throttle's light knob, lower right", 1140, 425, [](Rgb c) { return Greyish(c) && c.r > 150; }},
          {"the dark street beside the car", 300, 690, [](Rgb c) { return Greyish(c) && c.r < 90; }},
      });
  EXPECT_GT(wheel.r, street.r + 15) << "the steering wheel lightens the street under it, lower left";
  EXPECT_TRUE(Greyish(wheel));
}

}  // namespace
