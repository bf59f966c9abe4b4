// What aiming shows on screen, drawn in a window under a virtual display: the
// crosshair turns red on a dummy under its home point, and a laser shot draws
// its beam from the muzzle to where the shot ended. The windowed case runs this
// same test program again under xvfb-run, in-process there.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AimingFixture.h"
#include "combat/LaserTracer.h"
#include "core/PoolManager.h"
#include "engine/render/Image.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Templates.h"
#include "tests/testing/GameScreenshot.h"
#include "tests/testing/UnderDisplay.h"

namespace {

using namespace aiming_test;
using testing_support::Rgb;

constexpr const char* UnderDisplay = "BAYSIDE_AIM_SHOT_UNDER_DISPLAY";

struct Frame {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  // Screen points from the bottom-left, as the camera gives them.
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // True when some pixel within r of the point passes.
  bool Near(const Vector3& screen, int r, bool (*ok)(Rgb)) const {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = static_cast<int>(screen.x) + dx, y = static_cast<int>(screen.y) + dy;
        if (x >= 0 && y >= 0 && x < width && y < height && ok(At(x, y))) return true;
      }
    return false;
  }
};

bool Red(Rgb c) { return c.r > 150 && c.g < 110 && c.b < 110; }
bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

Frame Capture() {
  Frame f;
  EXPECT_TRUE(engine::render::CaptureScreen(1, f.rgba, f.width, f.height));
  return f;
}

TEST(AimScreenshot, WindowedTheCrosshairTurnsRedOnADummyAndALaserDrawsItsBeam) {
  if (!std::getenv(UnderDisplay)) {
    if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    testing_support::RunUnderDisplay(UnderDisplay);
    return;
  }
  testing_support::TempPrefs prefs;
  engine::RuntimeOptions options;
  options.headless = false;
  options.width = 640;
  options.height = 480;
  engine::Runtime rt(options);
  rt.world().CreateObject("Pool")->AddComponent<PoolManager>();
  engine::SceneObject* camObject = rt.world().CreateObject("Camera");
  camObject->SetTag("MainCamera");
  camObject->transform()->SetPosition(Vector3(0, 1, 0));
  auto* camera = camObject->AddComponent<engine::Camera>();
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  camera->backgroundColor = engine::Color(0.15f, 0.15f, 0.18f, 1);

  // The dummy: a plain grey box that can be hit, 8 m ahead.
  engine::SceneObject* dummyTemplate = engine::Templates::Register("AimDummy", engine::Json::parse(R"(
      { "name": "AimDummy", "position": [0, 1, 8], "scale": [1.5, 2, 1.5],
        "components": [ { "type": "MeshFilter", "mesh": "Cube" },
                        { "type": "MeshRenderer", "materials": [ { "shader": "Unlit/Color", "color": [0.5, 0.5, 0.5] } ] },
                        { "type": "BoxCollider" }, { "type": "HitEntity" } ] })"));
  engine::Instantiate(dummyTemplate);
  // The game's HUD root with its crosshair and aiming component.
  engine::Instantiate(engine::Templates::Get("UI"));
  rt.StepFrames(40);  // the crosshair slides onto the dummy
  TargetManager* aim = TargetManager::Instance();
  ASSERT_NE(aim, nullptr);
  ASSERT_NE(aim->AutoAimTarget(), nullptr) << "the dummy is under the home point";

  const Frame before = Capture();
  const Vector3 cross = aim->CurrCrosshairPosition();
  const Vector3 dummy = camera->WorldToScreenPoint(Vector3(0, 1, 8));
  EXPECT_NEAR(cross.x, dummy.x, 2);
  EXPECT_NEAR(cross.y, dummy.y, 2);
  EXPECT_TRUE(before.Near(cross, 2, Red)) << "the crosshair is red on the dummy";

  // A laser gun low on the right shoots at the crosshair.
  engine::SceneObject* gunObject = rt.world().CreateObject("Laser Gun");
  gunObject->SetActive(false);
  auto* gun = gunObject->AddComponent<FakeGun>();
  engine::SceneObject* muzzle = rt.world().CreateObject("Muzzle", gunObject->transform());
  muzzle->transform()->SetPosition(Vector3(0.8f, 0.4f, 1.5f));
  gun->muzzle.Reset(muzzle);
  gun->distance = 50;
  auto* tracer = gunObject->AddComponent<LaserTracer>();
  tracer->LaserPrefab.Reset(engine::Templates::Get("LaserBeam")->GetComponent<engine::LineRenderer>());
  tracer->LaserScatter = 0;  // a straight beam, so the probes below lie on it
  gunObject->SetActive(true);
  Vector3 direction;
  const auto& shot = aim->ShootFromCamera(nullptr, Vector3(0, 0, 0), direction, gun->distance, gun, false);
  ASSERT_EQ(shot.TargetType, TargetType::Enemy);
  gun->lastHit = shot.HitPosition;
  gun->lastDirection = direction;
  gun->afterAttack();
  rt.StepFrames(3);

  const Frame after = Capture();
  const Vector3 from = muzzle->transform()->position(), to = shot.HitPosition;
  for (float t : {0.25f, 0.5f, 0.75f}) {
    const Vector3 p = camera->WorldToScreenPoint(from + (to - from) * t);
    EXPECT_TRUE(after.Near(p, 2, Red)) << "the beam at " << t << " of its length, " << p.x << "," << p.y;
  }
  const Vector3 aside = camera->WorldToScreenPoint(from + Vector3(0, 0.6f, 2));
  EXPECT_FALSE(after.Near(aside, 1, Red)) << "beside the beam the background shows";
  EXPECT_FALSE(after.Near(aside, 1, White));
}

}  // namespace
