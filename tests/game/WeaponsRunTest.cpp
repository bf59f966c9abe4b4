// The heavy weapons on the city scene, played by the game itself: right after
// the start the hero takes the rocket launcher and fires at once, then takes
// the laser gun and holds its fire on the dummy ahead. He lives through his
// own rocket, the laser draws its beam from his hand, and its hits are heard
// through the scene's point sounds in the game-sound group.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/reflect/Json.h"
#include "tests/testing/DumpJson.h"
#include "tests/testing/GameRun.h"

namespace {

using testing_support::FindComponent;
using testing_support::FindObject;

// The launcher (bottom row, third button) and aim and fire together as soon as its
// first shot is ready; then the laser gun (bottom row, second), aim, the look keys turn the view from over
// his shoulder onto the dummy ahead, and fire held to the end.
const char* const Replay = R"({ "events": [
  { "frame": 20, "key": "Tab", "down": true }, { "frame": 22, "key": "Tab", "down": false },
  { "frame": 26, "touch": 0, "phase": "began", "x": 720, "y": 273 },
  { "frame": 28, "touch": 0, "phase": "ended", "x": 720, "y": 273 },
  { "frame": 75, "key": "R", "down": true }, { "frame": 75, "key": "F", "down": true },
  { "frame": 90, "key": "F", "down": false }, { "frame": 100, "key": "R", "down": false },
  { "frame": 130, "key": "Tab", "down": true }, { "frame": 132, "key": "Tab", "down": false },
  { "frame": 136, "touch": 0, "phase": "began", "x": 560, "y": 273 },
  { "frame": 138, "touch": 0, "phase": "ended", "x": 560, "y": 273 },
  { "frame": 170, "key": "R", "down": true },
  { "frame": 171, "key": "J", "down": true }, { "frame": 173, "key": "J", "down": false },
  { "frame": 173, "key": "K", "down": true }, { "frame": 176, "key": "K", "down": false },
  { "frame": 192, "key": "F", "down": true } ] })";

TEST(WeaponsRun, HeSurvivesHisFirstRocketAndTheLaserDrawsItsBeamAndIsHeardHitting) {
  const auto run = testing_support::RunGame("weapons", Replay, 240);
  ASSERT_EQ(run.exitCode, 0) << run.command;
  const engine::Json& dump = run.dump;

  const engine::Json* hero = FindObject(dump, "Player");
  ASSERT_TRUE(hero);
  const engine::Json* player = FindComponent(*hero, "Player");
  ASSERT_TRUE(player);
  EXPECT_FALSE((*player)["fields"]["Dead"].get<bool>()) << "no target of his first rocket stands within its blast";
  EXPECT_TRUE((*hero)["active"].get<bool>()) << "and he was not knocked down by it";

  // The beam: a line taken from its pool and kept by the gun's tracer, drawn from his hand.
  const engine::Json* beam = FindObject(dump, "LaserBeam(Clone)");
  ASSERT_TRUE(beam) << "the laser gun drew no beam";
  const engine::Json* line = FindComponent(*beam, "LineRenderer");
  ASSERT_TRUE(line);
  const engine::Json& points = (*line)["fields"]["positions"];
  ASSERT_GE(points.size(), 2u);
  const engine::Json& from = points[0];
  const float fromHand = std::hypot(from[0].get<float>() - (*hero)["position"][0].get<float>(),
                                    from[2].get<float>() - (*hero)["position"][2].get<float>());
  EXPECT_LT(fromHand, 1.5f) << "the beam starts at the gun in his hand";

  // Each hit's sound took a positional source of the point sounds, in the game-sound group
  // (the pause mutes it) at the manager's share of the sound volume.
  const engine::Json* sounds = FindComponent(*FindObject(dump, "PointSoundManager"), "PointSoundManager");
  ASSERT_TRUE(sounds);
  const float volume = (*sounds)["fields"]["Volume"].get<float>();
  int hits = 0;
  for (const auto& o : dump["objects"]) {
    if (o["path"].get<std::string>().find("PointSound3D(Clone)") == std::string::npos) continue;
    const engine::Json* source = FindComponent(o, "AudioSource");
    if (!source || (*source)["fields"]["clip"] != engine::Json{{"$asset", "sounds/laser_hit.wav"}}) continue;
    ++hits;
    EXPECT_EQ((*source)["fields"]["group"], "GameSounds");
    EXPECT_FLOAT_EQ((*source)["fields"]["volume"].get<float>(), volume) << "at the full sound volume";
  }
  EXPECT_GT(hits, 0) << "the laser's hits were not heard";
}

}  // namespace
