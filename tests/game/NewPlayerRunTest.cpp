// The city scene played by the game itself as a new player tries it: jumps and
// a glide off the tower, a death in the sea, the hero backed against a wall,
// and the mouse turning the view. Each run plays a copy of the game's data in
// which the hero starts where the run needs him.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/reflect/Json.h"
#include "tests/testing/DumpJson.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using testing_support::FindComponent;
using testing_support::FindObject;

class NewPlayerRun : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir = fs::temp_directory_path() / ("bayside-newplayer-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(BAYSIDE_DATA_DIR, dir / "data", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  void EditHero(const std::function<void(Json& hero)>& edit) {
    const fs::path scene = dir / "data" / "scenes" / "Game.json";
    Json g = Read(scene);
    for (Json& o : g["objects"])
      if (o.value("name", "") == "Player") edit(o);
    std::ofstream(scene) << g.dump(1);
  }
  void PlaceHero(float x, float y, float z, float yaw) {
    EditHero([&](Json& hero) {
      hero["position"] = Json::array({x, y, z});
      hero["rotation"] = Json::array({0, yaw, 0});
    });
  }
  Json Play(int frames, const std::string& events) {
    const fs::path replay = dir / "replay.json", dump = dir / "dump.json";
    std::ofstream(replay) << "{ \"events\": [" << events << "] }";
    const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 env -u DISPLAY -u WAYLAND_DISPLAY '" + game.string() +
                            "' --headless --scene Game --frames " + std::to_string(frames) + " --replay '" +
                            replay.string() + "' --dump '" + dump.string() + "' --data '" + (dir / "data").string() +
                            "' --prefs '" + (dir / "prefs.db").string() + "' >'" + (dir / "log.txt").string() +
                            "' 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    fs::remove(dir / "prefs.db");
    return Read(dump);
  }
  static Json Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
  }
  static const Json& Fields(const Json& dump, const std::string& path, const std::string& type) {
    static const Json none = Json::object();
    const Json* o = FindObject(dump, path);
    const Json* c = o ? FindComponent(*o, type) : nullptr;
    if (!c) ADD_FAILURE() << path << " has no " << type << " in the dump";
    return c ? (*c)["fields"] : none;
  }
  static bool Active(const Json& dump, const std::string& path) {
    const Json* o = FindObject(dump, path);
    EXPECT_TRUE(o) << path << " is not in the dump";
    return o && (*o)["active"].get<bool>();
  }
  static float Yaw(const Json& dump, const std::string& path) {
    const Json* o = FindObject(dump, path);
    EXPECT_TRUE(o) << path << " is not in the dump";
    return o ? (*o)["rotation"][1].get<float>() : NAN;
  }
  // The hero's ordinary ragdoll is made at his first knock-down and kept after.
  static bool EverKnockedDown(const Json& dump) { return FindObject(dump, "HumanRagdoll(Clone)") != nullptr; }
};

float AngleBetween(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

std::string Press(const char* key, int frame, int release) {
  return std::string(R"({ "frame": )") + std::to_string(frame) + R"(, "key": ")" + key + R"(", "down": true }, )" +
         R"({ "frame": )" + std::to_string(release) + R"(, "key": ")" + key + R"(", "down": false })";
}

TEST_F(NewPlayerRun, TenStandingJumpsNeverFloorHim) {
  std::string jumps;
  for (int i = 0; i < 10; ++i) {
    if (i) jumps += ", ";
    jumps += Press("Space", 20 + i * 160, 24 + i * 160);
  }
  const Json d = Play(1640, jumps);
  EXPECT_FALSE(EverKnockedDown(d)) << "a jump knocked him down";
  EXPECT_TRUE(Active(d, "Player"));
  EXPECT_GT(Fields(d, "Player", "Player")["Health"]["Current"].get<float>(), 99.9f);
}

// Off the tower's east edge (its roof is 30 m up); the glide carries him to the street beyond the low building.
struct GlideCase {
  const char* name;
  bool superheroLandings;  // false: the glide's brake alone must save him
};
class GlideRun : public NewPlayerRun, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(GlideRun, AGlideOffTheTowerLandsUnhurt) {
  PlaceHero(-16, 30, 54, 90);
  if (!GetParam().superheroLandings)
    EditHero([](Json& hero) { hero["override"]["AnimationController"]["useSuperheroLandings"] = false; });
  const Json d = Play(420, Press("W", 20, 60));
  EXPECT_FALSE(EverKnockedDown(d)) << "the landing floored him";
  ASSERT_TRUE(Active(d, "Player"));
  EXPECT_GT(Fields(d, "Player", "Player")["Health"]["Current"].get<float>(), 99.9f) << "the landing hurt";
  const Json& at = (*FindObject(d, "Player"))["position"];
  EXPECT_NEAR(at[1].get<float>(), 0, 0.2f) << "down on the street";
  EXPECT_GT(at[0].get<float>(), -10) << "the glide carried him out from the tower";
}

INSTANTIATE_TEST_SUITE_P(Landings, GlideRun,
                         ::testing::Values(GlideCase{"AsTheTemplateHasIt", true},
                                           GlideCase{"WithNormalLandings", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewPlayerRun, DeadInTheSeaTheDeathIsAnnouncedTheCarButtonsHideAndTheCameraCirclesTheBody) {
  // Past the city's east wall (x = 750) there is only the damaging plane under the sea.
  PlaceHero(757, 0, -250, 90);
  const Json d = Play(300, Press("W", 20, 120));
  EXPECT_TRUE(Fields(d, "Player", "Player")["Dead"].get<bool>());
  EXPECT_TRUE(Fields(d, "PlayerDieManager", "PlayerDieManager")["deadEventTriggered"].get<bool>())
      << "the death manager started the death";
  EXPECT_FALSE(Active(d, "UI/Canvas/Game/Controls/Character/OnGroundControls/GetInButton"));
  EXPECT_FALSE(Active(d, "UI/Canvas/Game/Controls/Car/GetOut"));
  EXPECT_TRUE(Active(d, "GameCamera/Dead")) << "the camera is in its dead mode";
  EXPECT_FALSE(Active(d, "GameCamera/ThirdPerson"));
  const Json* hips = FindObject(d, "HumanRagdoll(Clone)/metarig/hips");
  const Json* cam = FindObject(d, "GameCamera/Camera");
  ASSERT_TRUE(hips && cam) << "he lies as a ragdoll";
  const Json &h = (*hips)["position"], &c = (*cam)["position"];
  const float apart = std::hypot(h[0].get<float>() - c[0].get<float>(), h[1].get<float>() - c[1].get<float>(),
                                 h[2].get<float>() - c[2].get<float>());
  EXPECT_LT(apart, 6) << "the camera stays by the body";
  EXPECT_GT(c[1].get<float>(), h[1].get<float>()) << "and looks down on it";
}

TEST_F(NewPlayerRun, BackedAgainstAWallHeIsHiddenUntilHeWalksAway) {
  // The middle building's south wall is at z = 9; he stands just before it with his back to it.
  PlaceHero(-15, 0, 8.3f, 180);
  const auto bodyShown = [](const Json& d) {
    const Json* torso = FindObject(d, "Player/metarig/hips/spine/chest/ChestPart");
    const Json* r = torso ? FindComponent(*torso, "MeshRenderer") : nullptr;
    EXPECT_TRUE(r) << "the hero's chest has no renderer in the dump";
    return r && (*r)["enabled"].get<bool>();
  };
  const Json against = Play(90, "");
  EXPECT_TRUE(Fields(against, "GameCamera/TargetHider", "TargetHider")["hidden"].get<bool>());
  EXPECT_FALSE(bodyShown(against)) << "the camera stands inside him and he is drawn";

  const Json away = Play(240, Press("W", 90, 150));
  EXPECT_FALSE(Fields(away, "GameCamera/TargetHider", "TargetHider")["hidden"].get<bool>());
  EXPECT_TRUE(bodyShown(away)) << "away from the wall he shows again";
}

TEST_F(NewPlayerRun, UnderALockedMouseTheViewStaysWhereItWasTurnedAndDStrafesStraight) {
  // The cursor locks as play starts. Five mouse moves turn the view about 40 degrees to the right;
  // two seconds later D is held for two seconds.
  std::string turn;
  for (int i = 1; i <= 5; ++i)
    turn += R"({ "frame": )" + std::to_string(59 + i) + R"(, "mouse": 0, "x": )" + std::to_string(60 * i) +
            R"(, "y": 0 }, )";
  const Json d = Play(310, turn + Press("D", 185, 320));
  const float view = Yaw(d, "GameCamera/Camera");
  EXPECT_GT(AngleBetween(view, 0), 30) << "the view was turned and has not swung back behind him";
  EXPECT_LT(AngleBetween(view, 0), 60);
  // D runs him to the right of the view, in a straight line: he faces that way and the view holds.
  EXPECT_LT(AngleBetween(Yaw(d, "Player"), view + 90), 15) << "he heads right of the view";
  const Json& at = (*FindObject(d, "Player"))["position"];
  const float heading = std::atan2(at[0].get<float>(), at[2].get<float>()) * 180 / 3.14159265f;
  EXPECT_LT(AngleBetween(heading, view + 90), 20) << "his path runs straight to the right of the view";
  EXPECT_GT(std::hypot(at[0].get<float>(), at[2].get<float>()), 5);
}

}  // namespace
