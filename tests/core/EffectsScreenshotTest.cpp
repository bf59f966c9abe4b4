// What the effects show on screen, drawn in a window under a virtual display:
// blood and sparks burst where hits land, and below the water surface the view
// turns to the water's colour. The windowed cases run this same test program
// again under xvfb-run, in-process there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/HitEffects.h"
#include "core/PoolManager.h"
#include "core/UnderwaterEffect.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/GameScreenshot.h"
#include "tests/testing/UnderDisplay.h"

namespace {

using engine::Vector3;
using testing_support::Rgb;

// Only the presence of this environment variable is tested, not its value.
constexpr const char* UnderDisplay = "BAYSIDE_EFFECTS_SHOT_UNDER_DISPLAY";

// One captured picture, four bytes a pixel, stored row by row from the bottom.
struct Frame {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  // Screen points from the bottom-left, as the camera gives them.
  Rgb At(int x, int y) const {
    // For a width of 640, the point (2, 1) starts at byte (640 + 2) * 4 = 2568. Nothing is checked
    // here, so callers must keep x and y inside the picture.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // How many pixels within r of the point pass.
  int CountNear(const Vector3& screen, int r, bool (*ok)(Rgb)) const {
    // The area is a square of side 2r + 1, not a circle: r = 10 covers 441 pixels and r = 30
    // covers 3721. Points outside the picture are left out of the count.
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = static_cast<int>(screen.x) + dx, y = static_cast<int>(screen.y) + dy;
        if (x >= 0 && y >= 0 && x < width && y < height && ok(At(x, y))) ++n;
      }
    return n;
  }
};

Frame Capture() {
  Frame f;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
  EXPECT_TRUE(engine::render::CaptureScreen(1, f.rgba, f.width, f.height));
  return f;
}

// Red must clearly outweigh both other channels: (120, 40, 40) passes since 120 > 90, while an
// orange (200, 150, 60) fails against 310.
bool Bloody(Rgb c) { return c.r > 80 && c.r > 2 * c.g + 10 && c.r > 2 * c.b + 10; }
bool Fiery(Rgb c) { return c.r > 180 && c.g > 120 && c.b < c.g; }
bool Sky(Rgb c) { return c.b > 150; }
// Cannot overlap with Sky, which needs blue above 150; blue from 130 to 150 counts as neither. The
// fog colour used below, about (15, 71, 92), passes.
bool Water(Rgb c) { return c.b < 130 && c.g > c.r + 15 && c.b > c.r + 15; }

class EffectsScreenshot : public ::testing::Test {
 protected:
  // True in the run under the display; the outer run starts that one and reports its result.
  static bool Windowed() {
    if (std::getenv(UnderDisplay)) return true;
    // The outer run still returns false after this, so its test body ends there and opens no
    // window.
    if (testing_support::OnPath("xvfb-run")) testing_support::RunUnderDisplay(UnderDisplay);
    return false;
  }
  void Start() {
    engine::RuntimeOptions options;
    // The pixels are read back from a real window, so the runtime may not be headless.
    options.headless = false;
    options.width = 640;
    options.height = 480;
    rt.emplace(options);
    rt->world().CreateObject("Pool")->AddComponent<PoolManager>();
    engine::SceneObject* camObject = rt->world().CreateObject("Camera");
    camObject->SetTag("MainCamera");
    camObject->transform()->SetPosition(Vector3(0, 1, 0));
    camera = camObject->AddComponent<engine::Camera>();
  }
  testing_support::TempPrefs prefs;
  // Filled by Start, so the outer run never creates a runtime. Declared after prefs, so it is
  // destroyed before them.
  std::optional<engine::Runtime> rt;
  engine::Camera* camera = nullptr;
};

TEST_F(EffectsScreenshot, WindowedBloodAndSparksBurstWhereTheHitsLand) {
  // Skips only in an outer run that has no way to start a display; inside the display the variable
  // is set and the test goes on.
  if (!testing_support::OnPath("xvfb-run") && !std::getenv(UnderDisplay)) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Windowed()) return;
  Start();
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  // A dark grey with red at about 38 of 255, too dim for Bloody or Fiery, so the background cannot
  // add to either count.
  camera->backgroundColor = engine::Color(0.15f, 0.15f, 0.18f, 1);
  auto* blood = engine::Instantiate(engine::Templates::Get("BloodHitEffect"))
                    ->GetComponent<Game::Character::Extras::BloodHitEffect>();
  auto* sparks = engine::Instantiate(engine::Templates::Get("SparksHitEffect"))
                     ->GetComponent<Game::Character::Extras::SparksHitEffect>();
  rt->StepFrames(2);
  // Both points lie at the camera's height and depth 5, 1.2 to either side of its axis, which
  // keeps the bursts apart on screen.
  const Vector3 left(-1.2f, 1, 5), right(1.2f, 1, 5);
  const Frame before = Capture();
  blood->Emit(left);
  sparks->Emit(right);
  rt->StepFrames(3);
  const Frame after = Capture();
  // Projected with the same camera that drew the frames, so the counts are taken around the spots
  // where the effects were emitted.
  const Vector3 l = camera->WorldToScreenPoint(left), r = camera->WorldToScreenPoint(right);
  EXPECT_EQ(before.CountNear(l, 30, Bloody), 0) << "nothing there before the hit";
  EXPECT_GT(after.CountNear(l, 30, Bloody), 20) << "blood where the first hit landed";
  EXPECT_EQ(after.CountNear(l, 30, Fiery), 0);
  EXPECT_GT(after.CountNear(r, 30, Fiery), 5) << "sparks where the second hit landed";
  EXPECT_EQ(after.CountNear(r, 30, Bloody), 0);
}

TEST_F(EffectsScreenshot, WindowedBelowTheSurfaceTheViewTakesTheWatersColour) {
  if (!testing_support::OnPath("xvfb-run") && !std::getenv(UnderDisplay)) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Windowed()) return;
  Start();
  // Render settings are static and outlive the runtime, hence the Reset at the end.
  engine::RenderSettings::fog = true;
  auto* effect = rt->world().CreateObject("Underwater")->AddComponent<Game::GlobalComponent::UnderwaterEffect>();
  effect->FogColor = engine::Color(0.06f, 0.28f, 0.36f, 1);
  effect->FogStartDistance = 14;
  rt->StepFrames(2);
  const Vector3 centre(320, 300, 0);
  const Frame dry = Capture();
  // Of the 441 pixels in the square more than 400 must match, so about nine in ten.
  EXPECT_GT(dry.CountNear(centre, 10, Sky), 400) << "the sky above the water";

  // Goes from height 1 down to 0.5, below the surface that is reported at 1.
  camera->transform()->SetPosition(Vector3(0, 0.5f, 0));
  for (int i = 0; i < 3; ++i) {
    effect->SetDepth(1.f);  // the hero's sensor reports the surface every step
    rt->Step();
  }
  ASSERT_TRUE(effect->effectEnabled);
  const Frame wet = Capture();
  EXPECT_GT(wet.CountNear(centre, 10, Water), 400) << "the water's colour instead of the sky";
  EXPECT_EQ(wet.CountNear(centre, 10, Sky), 0);
  engine::RenderSettings::Reset();
}

}  // namespace
