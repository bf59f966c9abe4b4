// The sidewalk camera event of the city, played by the game: the hero walks
// east off Main Street into the volume, stands, and walks back out.
#ifdef BAYSIDE_EXE
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/reflect/Json.h"

namespace {

namespace fs = std::filesystem;

struct Frame {
  int code = -1;
  double heroX = 0, cameraDistance = 0;
  bool held = false, found = false;
};

// The view stays facing north under the locked mouse: D runs him east into the
// volume, he stands in it, then A runs him back out west.
constexpr const char* Walk = R"({ "events": [
  { "frame": 10, "key": "D", "down": true }, { "frame": 150, "key": "D", "down": false },
  { "frame": 280, "key": "A", "down": true }, { "frame": 380, "key": "A", "down": false } ] })";

Frame Play(int frames) {
  const std::string stem = "bayside-camera-event-" + std::to_string(::getpid()) + "-" + std::to_string(frames);
  const fs::path replay = fs::temp_directory_path() / (stem + "-replay.json");
  const fs::path dump = fs::temp_directory_path() / (stem + ".json");
  std::ofstream(replay) << Walk;
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + BAYSIDE_EXE +
                          " --headless --scene Game --frames " + std::to_string(frames) + " --replay " +
                          replay.string() + " --dump " + dump.string() + " >/dev/null 2>&1";
  Frame r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(dump);
  const engine::Json j = engine::Json::parse(in, nullptr, false);
  fs::remove(dump);
  fs::remove(replay);
  if (!j.is_object() || !j.contains("objects")) return r;
  engine::Json hero, camera;
  for (const auto& o : j["objects"]) {
    const std::string path = o.value("path", "");
    if (path == "Player") hero = o["position"];
    if (path == "GameCamera/Camera") camera = o["position"];
    if (path == "Camera Event Sidewalk")
      for (const auto& c : o["components"])
        if (c.value("type", "") == "CameraEvent") r.held = !c["fields"]["cameraTrigger"].is_null();
  }
  if (!hero.is_array() || !camera.is_array()) return r;
  double d2 = 0;
  for (int i = 0; i < 3; ++i) d2 += (double(hero[i]) - double(camera[i])) * (double(hero[i]) - double(camera[i]));
  r.heroX = hero[0];
  r.cameraDistance = std::sqrt(d2);
  r.found = true;
  return r;
}

TEST(CameraEventRun, SidewalkVolumePullsTheCameraBackWhileTheHeroStandsInItAndRestoresIt) {
  const Frame inside = Play(270);
  ASSERT_EQ(inside.code, 0);
  ASSERT_TRUE(inside.found);
  EXPECT_GT(inside.heroX, 7.5) << "he is in the volume, off the driving line";
  EXPECT_TRUE(inside.held);
  // The event's distance is 6 against the usual 3; collision may take a little off.
  EXPECT_GT(inside.cameraDistance, 5.5);

  const Frame after = Play(450);
  ASSERT_EQ(after.code, 0);
  ASSERT_TRUE(after.found);
  EXPECT_LT(after.heroX, 7.5);
  EXPECT_FALSE(after.held);
  EXPECT_LT(after.cameraDistance, 4) << "the usual distance once he left";
}

}  // namespace
#endif
