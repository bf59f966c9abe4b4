// The super kick on the city scene, played by the game itself: the hero walks
// up to the dummy ahead and presses B; the dummy dies of the kick and is
// credited to it, the dummies beside stay whole and the stamina is spent.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/reflect/Json.h"

namespace {

namespace fs = std::filesystem;

// About ten metres of walking brings the dummy into the kick's reach.
const char* const KickReplay = R"({ "events": [
  { "frame": 10, "key": "W", "down": true }, { "frame": 160, "key": "W", "down": false },
  { "frame": 200, "key": "B", "down": true }, { "frame": 202, "key": "B", "down": false } ] })";

fs::path Temp(const std::string& name) {
  return fs::temp_directory_path() / ("bayside-kick-" + std::to_string(::getpid()) + "-" + name);
}

const engine::Json* Fields(const engine::Json& dump, const std::string& path, const std::string& type) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path)
      for (const auto& c : o["components"])
        if (c["type"] == type) return &c["fields"];
  ADD_FAILURE() << path << " has no " << type << " in the dump";
  return nullptr;
}

TEST(KickReplay, BKicksTheDummyAheadToDeathAndSpendsTheStamina) {
  const fs::path replay = Temp("replay.json"), dump = Temp("dump.json");
  std::ofstream(replay) << KickReplay;
  const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + game.string() +
                          " --headless --scene Game --frames 260 --replay " + replay.string() + " --dump " +
                          dump.string() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  fs::remove(replay);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(dump);
  const engine::Json d = engine::Json::parse(text.str());

  const engine::Json* ahead = Fields(d, "Dummies/Dummy Ahead", "HitEntity");
  ASSERT_NE(ahead, nullptr);
  EXPECT_TRUE((*ahead)["Dead"].get<bool>());
  EXPECT_EQ((*ahead)["KilledByAbillity"], "SuperKick");
  for (const char* beside : {"Dummies/Dummy Left", "Dummies/Dummy Right"})
    if (const engine::Json* e = Fields(d, beside, "HitEntity")) {
      EXPECT_FLOAT_EQ((*e)["Health"]["Current"].get<float>(), 100) << beside;
    }
  const engine::Json* kick = Fields(d, "Player/SuperKick", "SuperKick");
  ASSERT_NE(kick, nullptr);
  EXPECT_GT((*kick)["kickTimer"].get<float>(), 0) << "cooling down after the press";
  const engine::Json* hero = Fields(d, "Player", "Player");
  ASSERT_NE(hero, nullptr);
  EXPECT_LT((*hero)["stats"]["stamina"]["Current"].get<float>(), 60) << "the kick took its 50";
}

}  // namespace
