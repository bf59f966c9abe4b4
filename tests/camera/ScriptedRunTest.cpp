// The camera test scenes played by the game itself: a body on a waypoint mover,
// the rig in the chase or the fly mode, and the pose read back from the dump.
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

struct Pose {
  double x = 0, y = 0, z = 0, pitch = 0, yaw = 0;
  bool found = false;
};

struct RunDump {
  Pose body, camera;
  int code = -1;
};

RunDump Play(const std::string& scene, const std::string& body, int frames) {
  const fs::path dump = fs::temp_directory_path() / ("bayside-camera-" + std::to_string(::getpid()) + scene + ".json");
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + BAYSIDE_EXE + " --headless --scene " +
                          scene + " --frames " + std::to_string(frames) + " --dump " + dump.string() +
                          " >/dev/null 2>&1";
  RunDump r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(dump);
  const engine::Json j = engine::Json::parse(in, nullptr, false);
  fs::remove(dump);
  if (!j.is_object() || !j.contains("objects")) return r;
  for (const auto& o : j["objects"]) {
    const std::string path = o.value("path", "");
    Pose* p = path == body ? &r.body : path == "GameCamera/Camera" ? &r.camera : nullptr;
    if (!p) continue;
    p->x = o["position"][0];
    p->y = o["position"][1];
    p->z = o["position"][2];
    p->pitch = o["rotation"][0];
    p->yaw = o["rotation"][1];
    p->found = true;
  }
  return r;
}

double Wrapped(double degrees) { return std::remainder(degrees, 360.0); }

struct RunCase {
  const char* name;
  const char* scene;
  const char* body;
  int frames;
  double travelYaw, travelPitch;  // degrees; pitch positive down
  double distance;                // from the look-at point
  double lookAtUp, lookAtBack;    // the look-at point's offset from the body
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class CameraRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(CameraRunTest, DumpPutsTheCameraBehindTheTravelAtItsDistance) {
  const RunCase& c = GetParam();
  const RunDump r = Play(c.scene, c.body, c.frames);
  ASSERT_EQ(r.code, 0);
  ASSERT_TRUE(r.body.found && r.camera.found);
  EXPECT_NEAR(Wrapped(r.camera.yaw - c.travelYaw), 0, 0.5);
  EXPECT_NEAR(Wrapped(r.camera.pitch - c.travelPitch), 0, 0.5);
  const double yaw = c.travelYaw * M_PI / 180, pitch = c.travelPitch * M_PI / 180;
  const double fx = std::cos(pitch) * std::sin(yaw), fy = -std::sin(pitch), fz = std::cos(pitch) * std::cos(yaw);
  // The look-at point, then back along the view by the distance; one physics step
  // of travel may lie between the body's pose and the follow point.
  const double ax = r.body.x - std::sin(yaw) * c.lookAtBack, ay = r.body.y + c.lookAtUp,
               az = r.body.z - std::cos(yaw) * c.lookAtBack;
  const double ex = ax - fx * c.distance, ey = ay - fy * c.distance, ez = az - fz * c.distance;
  const double off = std::sqrt((r.camera.x - ex) * (r.camera.x - ex) + (r.camera.y - ey) * (r.camera.y - ey) +
                               (r.camera.z - ez) * (r.camera.z - ez));
  EXPECT_LT(off, 0.4) << "camera at (" << r.camera.x << ", " << r.camera.y << ", " << r.camera.z << "), expected ("
                      << ex << ", " << ey << ", " << ez << ")";
}

// The chase run turns a corner from +x to +z at 15 m/s: 2 x (1 + 0.45) from a point 2 up and 2 back.
// The fly run dives at 45 degrees at 20 m/s: 2 x (1 + 0.6) from the hero himself.
INSTANTIATE_TEST_SUITE_P(Scenes, CameraRunTest,
                         ::testing::Values(RunCase{"ChaseAfterACorner", "TestCamera", "Car", 300, 0, 0, 2.9, 2, 2},
                                           RunCase{"FlyDownADive", "TestCameraFly", "Hero", 240, 0, 45, 3.2, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
