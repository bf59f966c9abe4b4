// The rocket launcher on the city scene, played by the game itself: the hero
// takes the launcher in hand, aims at the dummy ahead and fires once; the blast
// there reaches the two dummies beside it, the nearer one harder, and the
// rocket and its blast are parked in their pools again when the run ends.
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

// The launcher from the weapon-choice panel (Tab, its button), then aim: the look keys turn the view
// from over his shoulder onto the dummy ahead, the crosshair settles on it, and one shot.
const char* const RocketReplay = R"({ "events": [
  { "frame": 20, "key": "Tab", "down": true }, { "frame": 22, "key": "Tab", "down": false },
  { "frame": 26, "touch": 0, "phase": "began", "x": 720, "y": 273 },
  { "frame": 28, "touch": 0, "phase": "ended", "x": 720, "y": 273 },
  { "frame": 70, "key": "R", "down": true },
  { "frame": 90, "key": "J", "down": true }, { "frame": 92, "key": "J", "down": false },
  { "frame": 92, "key": "K", "down": true }, { "frame": 95, "key": "K", "down": false },
  { "frame": 130, "key": "F", "down": true }, { "frame": 140, "key": "F", "down": false } ] })";

fs::path Temp(const std::string& name) {
  return fs::temp_directory_path() / ("bayside-rocket-" + std::to_string(::getpid()) + "-" + name);
}

const engine::Json* Component(const engine::Json& object, const std::string& type) {
  for (const auto& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

float Health(const engine::Json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path)
      if (const engine::Json* e = Component(o, "HitEntity")) return e->at("fields")["Health"]["Current"];
  ADD_FAILURE() << path << " is not in the dump";
  return -1;
}

TEST(RocketReplay, ARocketBetweenTwoDummiesHurtsTheNearerMoreAndEverythingGoesBackToItsPool) {
  const fs::path replay = Temp("replay.json"), dump = Temp("dump.json");
  std::ofstream(replay) << RocketReplay;
  const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + game.string() +
                          " --headless --scene Game --frames 300 --replay " + replay.string() + " --dump " +
                          dump.string() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  fs::remove(replay);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(dump);
  const engine::Json d = engine::Json::parse(text.str());

  const float near = 400 - Health(d, "Dummies/Blast Near");
  const float far = 400 - Health(d, "Dummies/Blast Far");
  EXPECT_GT(far, 0) << "the blast reaches the farther dummy too";
  EXPECT_GT(near, far) << "and hurts the nearer one more";
  EXPECT_LT(Health(d, "Dummies/Dummy Ahead"), 100) << "the rocket struck the dummy aimed at";

  int rockets = 0, blasts = 0;
  for (const auto& o : d["objects"]) {
    const std::string path = o["path"];
    const std::string name = path.substr(path.rfind('/') + 1);
    const bool rocket = name == "Rocket(Clone)", blast = name == "RocketExplosion(Clone)";
    if (!rocket && !blast) continue;
    (rocket ? rockets : blasts)++;
    EXPECT_FALSE(o["active"].get<bool>()) << path << " is still out";
    EXPECT_EQ(path.rfind(rocket ? "PoolManager/Rocket_Pool/" : "PoolManager/RocketExplosion_Pool/", 0), 0u)
        << path << " is not parked in its pool";
  }
  EXPECT_GT(rockets, 0) << "a rocket was made";
  EXPECT_GT(blasts, 0) << "and a blast";
}

}  // namespace
