// The hero's camera in the game under a virtual display: backed against a wall
// the camera stands inside him and he is not drawn, so the street shows.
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

bool Pavement(Rgb c) { return c.r > 100 && c.g > c.b; }  // the greenish grey ground, not his dark blue-grey inside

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

}  // namespace
