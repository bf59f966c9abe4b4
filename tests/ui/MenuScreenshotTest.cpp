// The main menu under a virtual display: the panel opened first shows, with its
// Chinese title and button labels drawn in the CJK font.
#include <gtest/gtest.h>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

bool Backdrop(Rgb c) { return c.b > 40 && c.b < 80 && c.r < 30 && c.g < 40; }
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

TEST(MenuScreenshot, MainPanelShowsItsChineseTitleAndButtons) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("ShellMenu", 30);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(*shot, {
                                           {"backdrop", 100, 600, Backdrop},
                                           {"new game button, left of its label", 460, 300, Blue},
                                           {"quit button, left of its label", 460, 440, Red},
                                           {"between the buttons", 640, 390, Backdrop},
                                       });
  // Glyphs, not boxes: the strokes cover part of the text's area, never all of it.
  const int title = Count(*shot, 420, 100, 860, 175, Yellow);
  EXPECT_GT(title, 2000) << "the title 海湾城超级英雄 is drawn";
  EXPECT_LT(title, 440 * 75 / 2);
  const int newGame = Count(*shot, 580, 295, 700, 345, White);
  EXPECT_GT(newGame, 300) << "the label 新游戏 is drawn";
  EXPECT_LT(newGame, 120 * 50 / 2);
  EXPECT_GT(Count(*shot, 570, 435, 710, 485, White), 300) << "the label 退出游戏 is drawn";
}

}  // namespace
