// Cars on the city scene, played by the game itself.
//
// The whole round of a car on the game's own data: the hero walks back to the
// car at Main Street's west kerb, walks round it to the driver's door, drives
// up the street, gets out, waits out the buttons' cool-down, takes the car
// again and drives it into the pool, where it sinks with him inside.
//
// A car blown up with the hero at the wheel, on a copy of the data in which he
// starts beside that car and the car has little health left to lose: he drives
// it into the climbing wall.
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
using engine::Json;
using testing_support::FindComponent;
using testing_support::FindObject;

fs::path Temp(const std::string& name) {
  return fs::temp_directory_path() / ("bayside-carrun-" + std::to_string(::getpid()) + "-" + name);
}

// Plays the Game scene for `frames` frames with the replay and returns the dump.
Json Play(const std::string& name, const std::string& replay, int frames, const fs::path& data = {}) {
  const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  const fs::path replayFile = Temp(name + ".json"), dumpFile = Temp(name + "-dump.json"), prefs = Temp(name + ".db");
  std::ofstream(replayFile) << replay;
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + game.string() + "' --headless --scene Game --frames " +
                    std::to_string(frames) + " --replay '" + replayFile.string() + "' --dump '" + dumpFile.string() +
                    "' --prefs '" + prefs.string() + "'";
  if (!data.empty()) cmd += " --data '" + data.string() + "'";
  cmd += " > /dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << cmd;
  Json dump;
  if (std::ifstream in(dumpFile); in) dump = Json::parse(in);
  for (const fs::path& p : {replayFile, dumpFile, prefs}) fs::remove(p);
  for (const char* ext : {"-wal", "-shm"}) fs::remove(prefs.string() + ext);
  return dump;
}

float At(const Json& object, int axis) { return object["position"][axis].get<float>(); }

const Json& Fields(const Json& object, const std::string& type) {
  const Json* c = FindComponent(object, type);
  static const Json none = Json::object();
  return c ? (*c)["fields"] : none;
}

// The car the hero sits in: the "Car(Clone)" whose subtree holds him.
const Json* CarWithHero(const Json& dump) {
  const Json* car = nullptr;
  for (const auto& o : dump["objects"]) {
    const std::string path = o["path"];
    if (path == "Car(Clone)") car = &o;
    if (path == "Car(Clone)/Player") return car;
  }
  return nullptr;
}

TEST(CarRun, TheHeroTakesTheCarTwiceAtTheDriversDoorAndSinksItInThePool) {
  // Back south to the car for 7 s; the get-in key; up the street for 3 s, brake, out; 6 s later the key
  // again; then off to the right into the pool.
  const Json dump = Play("round", R"({ "events": [
    { "frame": 5, "key": "S", "down": true }, { "frame": 440, "key": "S", "down": false },
    { "frame": 470, "key": "Y", "down": true }, { "frame": 472, "key": "Y", "down": false },
    { "frame": 950, "key": "W", "down": true }, { "frame": 1130, "key": "W", "down": false },
    { "frame": 1130, "key": "S", "down": true }, { "frame": 1220, "key": "S", "down": false },
    { "frame": 1260, "key": "Y", "down": true }, { "frame": 1262, "key": "Y", "down": false },
    { "frame": 1620, "key": "Y", "down": true }, { "frame": 1622, "key": "Y", "down": false },
    { "frame": 1700, "key": "W", "down": true }, { "frame": 1950, "key": "W", "down": false },
    { "frame": 1700, "key": "D", "down": true }, { "frame": 1800, "key": "D", "down": false } ] })",
                         2150);
  ASSERT_TRUE(dump.contains("objects"));

  const Json* facade = FindObject(dump, "PlayerInteractionsManager");
  ASSERT_TRUE(facade);
  EXPECT_TRUE(Fields(*facade, "PlayerInteractionsManager")["inVehicle"].get<bool>())
      << "the get-in key took the car a second time";
  const Json* car = CarWithHero(dump);
  ASSERT_TRUE(car) << "the hero sits in a car";
  const Json* hero = FindObject(dump, "Car(Clone)/Player");
  ASSERT_TRUE(hero);

  // In the pool (x 20 to 32, z -6 to 6, its floor 3 m down), sunk.
  EXPECT_GT(At(*car, 0), 20);
  EXPECT_LT(At(*car, 0), 32);
  EXPECT_LT(std::abs(At(*car, 2)), 6);
  EXPECT_LT(At(*car, 1), -1.5f) << "sunk to the pool's floor";
  EXPECT_TRUE(Fields(*car, "DrivableCar")["DeepInWater"].get<bool>());

  // He sat down from the driver's door: seated, he stays where he got in, on the car's left.
  const float yaw = (*car)["rotation"][1].get<float>() * 3.14159265f / 180;
  const float right = (At(*hero, 0) - At(*car, 0)) * std::cos(yaw) - (At(*hero, 2) - At(*car, 2)) * std::sin(yaw);
  EXPECT_LT(right, -1.0f) << "he got in on the driver's side, the left";

  // Sinking: the radio goes quiet, the banner warns, and the water takes his health.
  const Json* radioPanel = FindObject(dump, "Radio/Panel");
  ASSERT_TRUE(radioPanel);
  EXPECT_FALSE((*radioPanel)["active"].get<bool>()) << "the radio is off";
  const Json* banner = FindObject(dump, "UI/Canvas/Game/Danger/Panel");
  const Json* bannerText = FindObject(dump, "UI/Canvas/Game/Danger/Panel/Text");
  ASSERT_TRUE(banner && bannerText);
  EXPECT_TRUE((*banner)["active"].get<bool>());
  EXPECT_EQ(Fields(*bannerText, "Text")["text"], "You are drowning.");
  const Json& body = Fields(*hero, "Player");
  EXPECT_TRUE(body["IsDrowning"].get<bool>());
  EXPECT_EQ(body["LastDamageType"], "Water");
  EXPECT_LT(body["Health"]["Current"].get<float>(), body["Health"]["Max"].get<float>() - 10) << "drowning";
  EXPECT_FALSE(body["Dead"].get<bool>()) << "not yet";
}

// The game's data with the hero at the west kerb car's driver's door and the
// cars' health cut to 60, so that one hard knock blows a car up: every entry a
// link to the real one, only the Game scene and the car template rewritten.
fs::path DataWithAWeakCarBesideTheHero() {
  const fs::path data = BAYSIDE_DATA_DIR;
  const fs::path dir = Temp("data");
  fs::remove_all(dir);
  for (const char* sub : {"scenes", "templates"}) {
    fs::create_directories(dir / sub);
    for (const auto& e : fs::directory_iterator(data / sub))
      fs::create_symlink(e.path(), dir / sub / e.path().filename());
  }
  for (const auto& e : fs::directory_iterator(data))
    if (!fs::exists(dir / e.path().filename())) fs::create_directory_symlink(e.path(), dir / e.path().filename());
  auto rewrite = [&](const fs::path& file, auto edit) {
    std::ifstream in(data / file);
    Json j = Json::parse(in);
    edit(j);
    fs::remove(dir / file);
    std::ofstream(dir / file) << j.dump(1);
  };
  rewrite("scenes/Game.json", [](Json& game) {
    for (auto& o : game["objects"])
      if (o.value("template", "") == "Hero") o["position"] = {-6.2, 0, -29.8};
  });
  rewrite("templates/Car.json", [](Json& car) {
    for (auto& child : car["children"])
      for (auto& c : child["components"])
        if (c["type"] == "VehicleStatus") c["Health"] = {{"Name", "Health"}, {"Max", 60}, {"Current", 60}};
  });
  return dir;
}

TEST(CarRun, ACarBlownUpWithTheHeroInsideThrowsHisBodyClearAndGivesBackTheOnFootPanel) {
  const fs::path data = DataWithAWeakCarBesideTheHero();
  // The get-in key; then full throttle, turning right onto the climbing wall east of Main Street.
  const Json dump = Play("blast", R"({ "events": [
    { "frame": 40, "key": "Y", "down": true }, { "frame": 42, "key": "Y", "down": false },
    { "frame": 300, "key": "W", "down": true }, { "frame": 600, "key": "W", "down": false },
    { "frame": 300, "key": "D", "down": true }, { "frame": 425, "key": "D", "down": false } ] })",
                         650, data);
  fs::remove_all(data);
  ASSERT_TRUE(dump.contains("objects"));

  const Json* wreck = FindObject(dump, "CarWreck(Clone)");
  ASSERT_TRUE(wreck && (*wreck)["active"].get<bool>()) << "the car died into its wreck";
  EXPECT_GT(At(*wreck, 0), 6) << "at the climbing wall";
  EXPECT_LT(At(*wreck, 0), 11.5f);
  EXPECT_TRUE(FindObject(dump, "PoolManager/CarExplosion_Pool")) << "the car's own blast went off";

  const Json* hero = FindObject(dump, "Player");
  ASSERT_TRUE(hero) << "out of the car";
  EXPECT_TRUE(Fields(*hero, "Player")["Dead"].get<bool>());
  EXPECT_FALSE((*hero)["active"].get<bool>()) << "his body lies in his place";
  const Json* hips = FindObject(dump, "HumanRagdoll(Clone)/metarig/hips");
  ASSERT_TRUE(hips && (*hips)["active"].get<bool>()) << "a body, not a man standing";
  EXPECT_LT(At(*hips, 1), 0.5f) << "lying on the ground";
  // The car drove east: its left, where he is thrown, is north.
  const float north = At(*hips, 2) - At(*wreck, 2);
  EXPECT_GT(north, 1.5f) << "thrown clear of the wreck to the car's left";
  EXPECT_LT(north, 6.0f) << "and lying beside it";
  EXPECT_LT(std::abs(At(*hips, 0) - At(*wreck, 0)), 3.0f);

  const Json* onFoot = FindObject(dump, "UI/Canvas/Game/Controls/Character");
  const Json* carPanel = FindObject(dump, "UI/Canvas/Game/Controls/Car");
  ASSERT_TRUE(onFoot && carPanel);
  EXPECT_TRUE((*onFoot)["active"].get<bool>()) << "the on-foot panel is back";
  EXPECT_FALSE((*carPanel)["active"].get<bool>()) << "and the car's is gone";
  const Json* facade = FindObject(dump, "PlayerInteractionsManager");
  ASSERT_TRUE(facade);
  EXPECT_FALSE(Fields(*facade, "PlayerInteractionsManager")["inVehicle"].get<bool>());
  const Json* dead = FindObject(dump, "GameCamera/Dead");
  const Json* rig = FindObject(dump, "GameCamera/CameraManager");
  ASSERT_TRUE(dead && rig);
  EXPECT_TRUE((*dead)["active"].get<bool>()) << "the camera's death mode";
  EXPECT_EQ(Fields(*rig, "CameraManager")["CameraTarget"]["$object"], "HumanRagdoll(Clone)/metarig/hips");
}

}  // namespace
