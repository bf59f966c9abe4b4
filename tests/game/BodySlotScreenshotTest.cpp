// The hero's body slots changed by game code, seen in the Game scene drawn in a
// window under a virtual display: a body in another material, the head hidden,
// the forearms given another mesh; the rest of him as he was. This test program
// runs again under xvfb-run, in-process there, for the windowed case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/object/World.h"
#include "engine/render/BodySlot.h"
#include "engine/render/Image.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

constexpr const char* UnderDisplay = "BAYSIDE_SLOT_SHOT_UNDER_DISPLAY";

bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25; }
bool HeroGrey(Rgb c) { return Greyish(c) && c.r > 110; }
bool Red(Rgb c) { return c.r > 100 && c.r > c.g + 50 && c.r > c.b + 50; }
bool Sky(Rgb c) { return c.b > 180 && c.b > c.r + 30; }

TEST(BodySlotScreenshot, WindowedTheHeroShowsHisChangedSlotsAndTheRestAsBefore) {
  if (!std::getenv(UnderDisplay)) {
    if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string cmd = std::string(UnderDisplay) +
                            "=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x720x24\" /proc/" +
                            std::to_string(::getpid()) + "/exe --gtest_filter=" + info->test_suite_name() + "." +
                            info->name() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << " (run it by hand for the details)";
    return;
  }
  testing_support::TempPrefs prefs;
  engine::RuntimeOptions options;
  options.headless = false;
  engine::Runtime rt(options);
  engine::SceneManager::LoadNow("Game");
  rt.StepFrames(30);
  engine::SceneObject* hero = engine::World::Get().Find("Player");
  ASSERT_NE(hero, nullptr);

  auto red = engine::render::Material::Create("Standard");
  red->SetColor(engine::Color(0.8f, 0.12f, 0.1f));
  ASSERT_TRUE(engine::render::SetSlotMaterial(hero, "Body", red));
  ASSERT_TRUE(engine::render::SetSlotVisible(hero, "Head", false));
  ASSERT_TRUE(engine::render::SetSlotMesh(hero, "Forearms",
                                          engine::render::Mesh::Primitive(engine::render::PrimitiveType::Sphere)));
  rt.StepFrames(2);
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  ASSERT_TRUE(engine::render::CaptureScreen(1, rgba, width, height));
  ASSERT_EQ(width, 1280);
  // Points from the top-left, as in the standing-idle shot of the same frame.
  auto at = [&](int x, int yFromTop) {
    const size_t i = (static_cast<size_t>(height - 1 - yFromTop) * width + x) * 4;
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
  };
  EXPECT_TRUE(Red(at(640, 400))) << "the back, in the body slot's new material";
  EXPECT_TRUE(HeroGrey(at(586, 420))) << "the left arm, left as it was";
  EXPECT_TRUE(Sky(at(540, 330))) << "the sky beside him";
  if (const char* file = std::getenv("BAYSIDE_SLOT_SHOT_FILE")) engine::render::CaptureScreenshot(file);
}

}  // namespace
