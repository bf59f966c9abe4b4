// The hero's camera in the game under a virtual display: backed against a wall
// the camera stands inside him and he is not drawn, so the street shows; in the
// aim view he stands to the left and the target ahead is seen at the crosshair.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/reflect/Json.h"
#include "engine/render/Image.h"
#include "tests/testing/GameScreenshot.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Rgb;

bool HeroGrey(Rgb c) { return std::abs(c.r - c.g) < 12 && c.b > c.r && c.r > 130 && c.r < 180; }
bool Pavement(Rgb c) { return c.r > 100 && c.g > c.b; }  // the greenish grey ground, not his dark blue-grey inside
bool Orange(Rgb c) { return c.r > 170 && c.g > 100 && c.b < 90; }

TEST(HeroCameraScreenshot, BackedAgainstAWallHeIsNotDrawnOverTheView) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  // The middle building's south wall is at z = 9; he stands just before it, his back to it.
  const fs::path dir = fs::temp_directory_path() / ("bayside-wallshot-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(BAYSIDE_DATA_DIR, dir / "data", fs::copy_options::recursive);
  const fs::path scene = dir / "data" / "scenes" / "Game.json";
  engine::Json g;
  {
    std::ifstream in(scene);
    std::stringstream text;
    text << in.rdbuf();
    g = engine::Json::parse(text.str());
  }
  for (engine::Json& o : g["objects"])
    if (o.value("name", "") == "Player") {
      o["position"] = engine::Json::array({-15, 0, 8.3});
      o["rotation"] = engine::Json::array({0, 180, 0});
    }
  std::ofstream(scene) << g.dump(1);
  auto shot = testing_support::CaptureGame("Game", 90, {}, (dir / "data").string());
  fs::remove_all(dir);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot, {
                                           {"the street where he stands, below the centre", 640, 600, Pavement},
                                           {"the street ahead, under the crosshair", 640, 450, Pavement},
                                       });
}

TEST(HeroCameraScreenshot, TheAimViewLooksOverHisShoulderAtTheTarget) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  // The pistol from the weapon-choice panel, then aim (no shot) at the dummy 12 m ahead.
  const fs::path replay = fs::temp_directory_path() / ("bayside-aimview-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [
      { "frame": 20, "key": "Tab", "down": true }, { "frame": 22, "key": "Tab", "down": false },
      { "frame": 26, "touch": 0, "phase": "began", "x": 720, "y": 433 },
      { "frame": 28, "touch": 0, "phase": "ended", "x": 720, "y": 433 },
      { "frame": 40, "key": "R", "down": true } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 110, with);
  fs::remove(replay);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot, {
                                           {"the orange dummy at the crosshair", 640, 380, Orange},
                                           {"the dummy below the crosshair", 640, 450, Orange},
                                           {"the dummy left of the crosshair", 600, 420, Orange},
                                           {"his light grey body, left of the view", 300, 500, HeroGrey},
                                       });
}

}  // namespace
