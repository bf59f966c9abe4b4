// The hero's body on the city scene, played by the game itself from a copy of
// the game's data in which the hero starts where the run needs him: off the
// tall building's roof (and up again), dropped onto the street as a superhero,
// off the block's edge to his death and brought back by Reset, and into the
// pool to swim.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/reflect/Json.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

class HeroBodyReplay : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("bayside-herobody-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(BAYSIDE_DATA_DIR, dir / "data", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Changes the hero's object in the copied scene.
  void EditHero(const std::function<void(Json& hero)>& edit) {
    const fs::path scene = dir / "data" / "scenes" / "Game.json";
    Json g = Read(scene);
    for (Json& o : g["objects"])
      if (o.value("name", "") == "Player") edit(o);
    std::ofstream(scene) << g.dump(1);
  }
  Json Play(int frames, const std::string& events) {
    const fs::path replay = dir / "replay.json", dump = dir / "dump.json";
    std::ofstream(replay) << "{ \"events\": [" << events << "] }";
    const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + game.string() +
                            " --headless --scene Game --frames " + std::to_string(frames) + " --replay " +
                            replay.string() + " --dump " + dump.string() + " --data " + (dir / "data").string() + " >" +
                            (dir / "log.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return Read(dump);
  }
  static Json Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
  }
  static const Json* Object(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
      if (o["path"] == path) return &o;
    ADD_FAILURE() << path << " is not in the dump";
    return nullptr;
  }
  static const Json* Fields(const Json& dump, const std::string& path, const std::string& type) {
    if (const Json* o = Object(dump, path))
      for (const auto& c : (*o)["components"])
        if (c["type"] == type) return &c["fields"];
    ADD_FAILURE() << path << " has no " << type;
    return nullptr;
  }
  static float Health(const Json& dump, const std::string& path, const std::string& type) {
    const Json* f = Fields(dump, path, type);
    return f ? (*f)["Health"]["Current"].get<float>() : -1;
  }
  // Active ragdolls standing in for the hero (his ordinary one is a copy of this template).
  static int LyingRagdolls(const Json& dump) {
    int n = 0;
    for (const auto& o : dump["objects"])
      if (o["path"] == "HumanRagdoll(Clone)" && o["active"].get<bool>()) ++n;
    return n;
  }
};

TEST_F(HeroBodyReplay, WalkingOffTheTallBuildingHurtsKnocksHimDownAndHeGetsUp) {
  // The tall building's roof is 20 m up; its north edge is 2 m ahead. He lands as a man, and his glide is not braked.
  EditHero([](Json& hero) {
    hero["position"] = Json::array({-15, 20, -11});
    hero["override"]["AnimationController"]["useSuperheroLandings"] = false;
    hero["override"]["AnimationController"]["glideFallSpeed"] = 0;
  });
  const auto walkOff = R"({ "frame": 30, "key": "W", "down": true }, { "frame": 90, "key": "W", "down": false })";
  const Json lying = Play(240, walkOff);
  const float health = Health(lying, "Player", "Player");
  EXPECT_LT(health, 100) << "the landing hurt";
  EXPECT_GT(health, 0) << "and he lives";
  EXPECT_FALSE((*Object(lying, "Player"))["active"].get<bool>()) << "his ragdoll lies in his place";
  EXPECT_EQ(LyingRagdolls(lying), 1);

  const Json up = Play(900, walkOff);
  const Json* hero = Object(up, "Player");
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE((*hero)["active"].get<bool>()) << "he got up";
  EXPECT_EQ(LyingRagdolls(up), 0);
  EXPECT_NEAR((*hero)["position"][1].get<float>(), 0, 0.2f) << "on the street below the roof";
  EXPECT_LT(Health(up, "Player", "Player"), 100);
}

TEST_F(HeroBodyReplay, ASuperLandingsBlastHurtsTheDummiesAroundAndNotHim) {
  // Dropped 30 m onto the street before the dummies, landing past the 2 s after the load; the
  // fall carries him a few metres ahead, between them.
  EditHero([](Json& hero) {
    hero["position"] = Json::array({0, 30, 9});
    hero["override"]["AnimationController"]["useSuperheroLandings"] = true;
    hero["override"]["AnimationController"]["glideFallSpeed"] = 0;  // a braked glide would carry him past them
    hero["override"]["Player"]["UseSuperLandingExplosion"] = true;
    hero["override"]["Player"]["LandingExplosionPrefab"] = Json{{"$template", "LandingExplosion"}};
  });
  const Json d = Play(300, "");
  EXPECT_FLOAT_EQ(Health(d, "Player", "Player"), 100) << "a superhero landing never hurts";
  EXPECT_TRUE((*Object(d, "Player"))["active"].get<bool>());
  EXPECT_LT(Health(d, "Dummies/Dummy Ahead", "HitEntity"), 100) << "the dummies near took the blast";
  EXPECT_LT(Health(d, "Dummies/Blast Near", "HitEntity"), 400);
  EXPECT_FLOAT_EQ(Health(d, "Dummies/Punching Bag", "HitEntity"), 100) << "out of its reach";
}

TEST_F(HeroBodyReplay, OffTheCitysEdgeTheDeadPlaneKillsHimAndResetBringsHimBackOnTheBlock) {
  // Past the city's east wall (x = 750) nothing stands over the damaging plane.
  EditHero([](Json& hero) {
    hero["position"] = Json::array({757, 0, -250});
    hero["rotation"] = Json::array({0, 90, 0});
  });
  const std::string walkOff =
      R"({ "frame": 20, "key": "W", "down": true }, { "frame": 120, "key": "W", "down": false })";
  const Json dead = Play(300, walkOff);
  EXPECT_TRUE((*Fields(dead, "Player", "Player"))["Dead"].get<bool>());
  EXPECT_FALSE((*Object(dead, "Player"))["active"].get<bool>());
  EXPECT_LT((*Object(dead, "Player"))["position"][1].get<float>(), -5) << "down on the plane under the city";

  const Json back = Play(360, walkOff + R"(, { "frame": 300, "key": "Backspace", "down": true },
                                              { "frame": 304, "key": "Backspace", "down": false })");
  const Json* hero = Object(back, "Player");
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE((*hero)["active"].get<bool>());
  EXPECT_FALSE((*Fields(back, "Player", "Player"))["Dead"].get<bool>());
  EXPECT_FLOAT_EQ(Health(back, "Player", "Player"), 100);
  const Json& at = (*hero)["position"];
  EXPECT_NEAR(at[0].get<float>(), 0, 0.2f) << "on the block's respawn point";
  EXPECT_NEAR(at[1].get<float>(), 0, 0.2f) << "on the street, never under it";
  EXPECT_EQ(LyingRagdolls(back), 0);
}

TEST_F(HeroBodyReplay, InThePoolHeSwimsAtTheSurfaceInsteadOfWalkingOnItsFloor) {
  // The pool's water stands at -0.3 over a floor at -3.
  EditHero([](Json& hero) { hero["position"] = Json::array({26, 1, 0}); });
  const Json d =
      Play(300, R"({ "frame": 120, "key": "W", "down": true }, { "frame": 200, "key": "W", "down": false })");
  const Json* player = Fields(d, "Player", "Player");
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE((*player)["IsSwiming"].get<bool>());
  EXPECT_TRUE((*player)["IsInWater"].get<bool>());
  const Json& at = (*Object(d, "Player"))["position"];
  EXPECT_NEAR(at[1].get<float>(), -0.3f - 1.6f, 0.1f) << "held at the swimming depth, well off the floor";
  EXPECT_GT(at[2].get<float>(), 1.0f) << "and he swims ahead";
  EXPECT_FALSE((*player)["IsDrowning"].get<bool>());
}

}  // namespace
