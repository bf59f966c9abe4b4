// The main menu under a virtual display, as the game starts once the first-run
// benchmark has measured the device: the first panel shows with its Chinese
// title and button labels drawn in the CJK font.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/BaseProfile.h"
#include "engine/prefs/Prefs.h"
#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool Backdrop(Rgb c) { return c.b > 40 && c.b < 80 && c.r < 30 && c.g < 40; }
bool Green(Rgb c) { return c.g > 130 && c.r < 80 && c.b < 120; }
bool Blue(Rgb c) { return c.b > 180 && c.r < 80 && c.g > 100 && c.g < 160; }
bool Red(Rgb c) { return c.r > 110 && c.g < 80 && c.b < 80; }
bool Yellow(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 120; }
bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

int Count(const engine::render::Texture& t, int x0, int y0, int x1, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += ok(testing_support::PixelAt(t, x, y));
  return n;
}

TEST(MenuScreenshot, FirstStartShowsTheMainPanelWithItsChineseTitleAndButtons) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string prefs =
      (std::filesystem::temp_directory_path() / ("bayside-menu-shot-" + std::to_string(::getpid()) + ".db")).string();
  std::filesystem::remove(prefs);
  // Measured already: a first start spends its first seconds on the benchmark.
  engine::Prefs::Open(prefs);
  BaseProfile::StoreValue(true, "PerformanceDetected");
  engine::Prefs::Close();
  auto shot = testing_support::CaptureGame("Menu", 30, {prefs, ""});
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(prefs + ext);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot, {
                                           {"backdrop", 100, 450, Backdrop},
                                           {"continue button, left of its label", 460, 270, Green},
                                           {"new game button, left of its label", 460, 400, Blue},
                                           {"quit button, left of its label", 460, 530, Red},
                                           {"between the buttons", 640, 335, Backdrop},
                                       });
  // Glyphs, not boxes: the strokes cover part of the text's area, never all of it.
  const int title = Count(*shot, 420, 95, 860, 170, Yellow);
  EXPECT_GT(title, 2000) << "the title 海湾城超级英雄 is drawn";
  EXPECT_LT(title, 440 * 75 / 2);
  const int newGame = Count(*shot, 580, 375, 700, 425, White);
  EXPECT_GT(newGame, 300) << "the label 新游戏 is drawn";
  EXPECT_LT(newGame, 120 * 50 / 2);
  EXPECT_GT(Count(*shot, 570, 245, 710, 295, White), 300) << "the label 继续游戏 is drawn";
  EXPECT_GT(Count(*shot, 570, 505, 710, 555, White), 300) << "the label 退出游戏 is drawn";
}

}  // namespace
