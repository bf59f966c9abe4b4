// The kill-combo meter under a virtual display: hidden over the city until a
// kill, then its gold caption and orange time-left bar at the top of the HUD.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/reflect/Json.h"
#include "engine/render/Image.h"
#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

int CountIn(const engine::render::Texture& t, int x0, int y0, int x1, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += ok(testing_support::PixelAt(t, x, y)) ? 1 : 0;
  return n;
}

bool Gold(Rgb c) { return c.r > 200 && c.g > 160 && c.g < 230 && c.b < 110; }
bool Orange(Rgb c) { return c.r > 200 && c.g > 110 && c.g < 180 && c.b < 80; }

namespace fs = std::filesystem;

// The game's data with the hero starting beside the punching bag, where he stands
// to punch it: every entry a link to the real one, only the Game scene rewritten.
fs::path DataWithHeroBesideTheBag(const std::string& tag) {
  const fs::path data = BAYSIDE_DATA_DIR;
  const fs::path dir = fs::temp_directory_path() / ("bayside-combo-data-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  for (const auto& e : fs::directory_iterator(data / "scenes"))
    if (e.path().filename() != "Game.json") fs::create_symlink(e.path(), dir / "scenes" / e.path().filename());
  std::ifstream in(data / "scenes" / "Game.json");
  engine::Json game = engine::Json::parse(in);
  engine::Json bag;
  for (auto& o : game["objects"])
    if (o.value("name", "") == "Dummies")
      for (auto& d : o["children"])
        if (d.value("name", "") == "Punching Bag") bag = d["position"];
  for (auto& o : game["objects"])
    if (o.value("template", "") == "Hero") o["position"] = {bag[0].get<float>() - 0.64f, 0, bag[2].get<float>() - 0.9f};
  std::ofstream(dir / "scenes" / "Game.json") << game.dump(1);
  return dir;
}

// The meter's caption and bar, in pixels of the 1280x720 frame.
constexpr int CaptionTop = 100, CaptionBottom = 148, BarTop = 151, BarBottom = 166;
constexpr int MeterLeft = 460, MeterRight = 820;

TEST(ComboScreenshot, AKickKillShowsTheMeterThatWasHidden) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto before = testing_support::CaptureGame("Game", 60);
  ASSERT_TRUE(before);
  EXPECT_LT(CountIn(*before, MeterLeft, CaptionTop, MeterRight, BarBottom, Gold), 5) << "no caption without a combo";
  EXPECT_LT(CountIn(*before, MeterLeft, BarTop, MeterRight, BarBottom, Orange), 5) << "nor its bar";

  // He starts beside the punching bag, in the kick's reach.
  const std::string tag = std::to_string(::getpid());
  const fs::path data = DataWithHeroBesideTheBag(tag);
  const fs::path replay = fs::temp_directory_path() / ("bayside-combo-kick-" + tag + ".json");
  std::ofstream(replay) << R"({ "events": [ { "frame": 30, "key": "B", "down": true },
    { "frame": 32, "key": "B", "down": false } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 100, with, data.string());
  fs::remove(replay);
  fs::remove_all(data);
  ASSERT_TRUE(shot);
  EXPECT_GT(CountIn(*shot, MeterLeft, CaptionTop, MeterRight, CaptionBottom, Gold), 150)
      << "the caption \"X1 COMBO with SuperKick\"";
  EXPECT_GT(CountIn(*shot, MeterLeft, BarTop, MeterRight, BarBottom, Orange), 1000) << "the time-left bar, still full";
}

}  // namespace
