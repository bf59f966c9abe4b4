// Reading a camera's render texture back to the CPU. The windowed case runs
// this same test program again under a virtual display, in-process there, so it
// reads what the GPU drew rather than a file written by the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Device.h"
#include "engine/render/Image.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/GameScreenshot.h"
#include "tests/testing/UnderDisplay.h"

using namespace engine;

namespace {

constexpr const char* UnderDisplay = "BAYSIDE_READBACK_UNDER_DISPLAY";

Camera* TargetCamera(World& world, const char* name, const Color& clear, int w, int h, float depth) {
  SceneObject* o = world.CreateObject(name);
  auto* c = o->AddComponent<Camera>();
  c->clearFlags = CameraClearFlags::SolidColor;
  c->backgroundColor = clear;
  c->depth = depth;
  c->targetTexture = render::Texture::CreateRenderTarget(w, h, name);
  return c;
}

// Runs the current test again under xvfb-run, with the marker set; true when it passed.
TEST(ReadBack, HeadlessATargetReadsAsItsTransparentPixelsAndOtherTexturesAreRefused) {
  auto target = render::Texture::CreateRenderTarget(8, 4, "Minimap");
  std::vector<std::uint8_t> rgba(3, 7);
  ASSERT_TRUE(render::ReadRenderTarget(*target, rgba));
  EXPECT_EQ(rgba, std::vector<std::uint8_t>(8 * 4 * 4, 0));
  auto image = render::ReadRenderTarget(*target);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 8);
  EXPECT_EQ(image->height(), 4);
  EXPECT_FALSE(image->isRenderTarget()) << "the image is a CPU copy, not the target";

  auto plain = render::Texture::Solid(2, 2, Color(1, 0, 0, 1));
  EXPECT_FALSE(render::ReadRenderTarget(*plain, rgba));
  EXPECT_TRUE(rgba.empty());
  EXPECT_FALSE(render::ReadRenderTarget(*plain));
}

TEST(ReadBack, WindowedEachCameraTargetReadsBackWhatItsCameraDrew) {
  if (!std::getenv(UnderDisplay)) {
    if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    testing_support::RunUnderDisplay(UnderDisplay);
    return;
  }
  RuntimeOptions options;
  options.headless = false;
  options.width = 320;
  options.height = 240;
  Runtime rt(options);
  ASSERT_NE(render::Device::Current(), nullptr) << "no window under the virtual display";
  Camera* red = TargetCamera(rt.world(), "Red", Color(1, 0, 0, 1), 64, 32, 0);
  Camera* blue = TargetCamera(rt.world(), "Blue", Color(0, 0, 1, 1), 16, 48, 1);
  rt.StepFrames(2);

  for (auto [camera, expected] : {std::pair{red, testing_support::Rgb{255, 0, 0}}, {blue, {0, 0, 255}}}) {
    auto image = render::ReadRenderTarget(*camera->targetTexture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), camera->targetTexture->width());
    EXPECT_EQ(image->height(), camera->targetTexture->height());
    for (auto [x, y] : {std::pair{0, 0}, {image->width() - 1, image->height() - 1}, {image->width() / 2, 3}}) {
      const testing_support::Rgb c = testing_support::PixelAt(*image, x, y);
      EXPECT_EQ(c.r, expected.r) << camera->gameObject()->name << " at " << x << "," << y;
      EXPECT_EQ(c.g, expected.g) << camera->gameObject()->name << " at " << x << "," << y;
      EXPECT_EQ(c.b, expected.b) << camera->gameObject()->name << " at " << x << "," << y;
    }
  }

  // A second frame with a new colour reads the new picture, not a cached one.
  red->backgroundColor = Color(0, 1, 0, 1);
  rt.StepFrames(1);
  auto again = render::ReadRenderTarget(*red->targetTexture);
  ASSERT_TRUE(again);
  const testing_support::Rgb c = testing_support::PixelAt(*again, 5, 5);
  EXPECT_TRUE(c.g == 255 && c.r == 0 && c.b == 0) << c.r << "," << c.g << "," << c.b;
}

}  // namespace
