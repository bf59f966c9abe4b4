// The scripted run: Sprint and W held on "Game"; the dump shows the camera's
// sprint shake playing and the minimap centred over the running hero.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/reflect/Json.h"
#include "tests/testing/DumpJson.h"

namespace {

namespace fs = std::filesystem;

using testing_support::FindComponent;
using testing_support::FindObject;

TEST(SprintMapRun, TheDumpShowsTheSprintShakeAndTheMinimapOverTheHero) {
  const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  ASSERT_TRUE(fs::exists(game)) << game << " is not built";
  // The process id goes into all three file names, so two runs of this test at the same time do
  // not read or delete each other's files.
  const std::string tag = std::to_string(::getpid());
  const fs::path replay = fs::temp_directory_path() / ("bayside-sprint-" + tag + ".json");
  const fs::path dumpFile = fs::temp_directory_path() / ("bayside-sprint-dump-" + tag + ".json");
  const fs::path prefs = fs::temp_directory_path() / ("bayside-sprint-" + tag + ".db");
  // Neither key has an event that lets it go, so both stay down from frame 5 to the end of the
  // 200-frame run.
  std::ofstream(replay) << R"({ "events": [ { "frame": 5, "key": "W", "down": true },
                                          { "frame": 5, "key": "LeftShift", "down": true } ] })";
  // Single quotes keep a path with spaces in one piece for the shell. Leak detection is switched
  // off because, in a build with the address sanitizer, a leak report at exit would turn the exit
  // code nonzero and fail the check below.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + game.string() +
                          "' --headless --scene Game --frames 200 --replay '" + replay.string() + "' --dump '" +
                          dumpFile.string() + "' --prefs '" + prefs.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dumpFile);
  const engine::Json dump = engine::Json::parse(in);
  // The dump is already parsed into memory, so the files can go before the assertions, which may
  // leave the test early.
  for (const fs::path& p : {replay, dumpFile, prefs}) fs::remove(p);
  // SQLite may leave these two side files next to a database; removing one that does not exist is
  // no error.
  for (const char* ext : {"-wal", "-shm"}) fs::remove(prefs.string() + ext);

  const engine::Json* hero = FindObject(dump, "Player");
  const engine::Json* map = FindObject(dump, "MiniMap");
  const engine::Json* effects = FindObject(dump, "GameCamera/Effects");
  ASSERT_TRUE(hero && map && effects);
  const auto& h = (*hero)["position"];
  const auto& m = (*map)["position"];
  // The distance is measured on the ground plane from the world's origin, not from where he
  // started: x = 3 and z = 4 give exactly 5, which is not yet enough.
  EXPECT_GT(std::hypot(h[0].get<float>(), h[2].get<float>()), 5) << "the hero ran";
  EXPECT_NEAR(m[0].get<float>(), h[0].get<float>(), 0.05f);
  EXPECT_NEAR(m[2].get<float>(), h[2].get<float>(), 0.05f);
  // The map follows the hero in x and z, while its own height has to stay exactly 0.
  EXPECT_EQ(m[1].get<float>(), 0);

  const engine::Json* shake = FindComponent(*effects, "SprintShake");
  ASSERT_TRUE(shake);
  EXPECT_TRUE((*shake)["fields"]["Playing"].get<bool>());
  EXPECT_TRUE((*shake)["fields"]["Loop"].get<bool>());
  EXPECT_GT((*shake)["fields"]["size"].get<float>(), 0) << "shaking, not just flagged";
}

}  // namespace
