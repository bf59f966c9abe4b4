// The front-end screens under a virtual display: the benchmark's bar, its
// result panel on a weak device, and the menu's settings screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/BaseProfile.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Image.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/GameScreenshot.h"
#include "ui/PerformanceDetectingManager.h"

namespace {

using testing_support::Rgb;

// Counts the accepted pixels in a box whose right and bottom bounds are excluded. Titles are
// checked by a minimum count, not by exact pixels, so slightly different glyph edges do not
// matter. The filter is a plain function pointer, so a lambda passed here cannot capture anything.
int CountIn(const engine::render::Texture& t, int x0, int y0, int x1, int y1, bool (*ok)(Rgb)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += ok(testing_support::PixelAt(t, x, y)) ? 1 : 0;
  return n;
}

// The three filters exclude one another: gold needs red above 200 where the others cap it at 120
// or 90, and blue needs blue above 200 where green caps it at 120.
bool Gold(Rgb c) { return c.r > 200 && c.g > 170 && c.b < 120; }
bool Blue(Rgb c) { return c.b > 200 && c.r < 120; }
bool Green(Rgb c) { return c.g > 130 && c.r < 90 && c.b < 120; }

TEST(FrontScreenshot, TheBenchmarkShowsItsTitleAndAFillingBar) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("PerformanceDetecting", 25);
  // A capture can come back empty, so this has to stop the test before the picture is
  // dereferenced.
  ASSERT_TRUE(shot);
  EXPECT_GT(CountIn(*shot, 440, 130, 840, 190, Gold), 300) << "the gold title";
  // Both points lie on the row of the bar. Blue at the left and not at the right means partly
  // filled, which rules out an empty bar as well as a full one.
  testing_support::ExpectPixels(*shot, {{"the bar's filled start", 244, 360, Blue},
                                        {"the bar's empty end", 1030, 360, [](Rgb c) { return !Blue(c); }}});
  EXPECT_GT(CountIn(*shot, 590, 405, 690, 455, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 40)
      << "the percentage under the bar";
}

TEST(FrontScreenshot, AWeakDeviceGetsTheResultPanelWithPlayAnyway) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("PerformanceDetectingWeakDevice", 10);
  ASSERT_TRUE(shot);
  EXPECT_GT(CountIn(*shot, 490, 150, 790, 210, [](Rgb c) { return c.r > 200 && c.g < 140 && c.b < 120; }), 300)
      << "the red title over the benchmark";
  testing_support::ExpectPixels(
      *shot, {{"the green play-anyway button", 460, 445, Green},
              {"no bonus-game button under it", 640, 590, [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 60; }}});
}

TEST(FrontScreenshot, TheSettingsScreenShowsTheSoundSwitchesAndTheQualityPresets) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  testing_support::TempPrefs prefs;
  // A finished measurement is stored so the menu has no reason to ask for one, and level 7 is the
  // preset whose button must be lit below.
  BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
  BaseProfile::StoreValue(7, "QualityLevel");
  engine::Prefs::Close();  // the game's run has the store to itself
  // The settings button at the menu's bottom-left (from the bottom-left, as replays give it).
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-settings-" + std::to_string(::getpid()) + ".json");
  // Move, press and release at one point on successive frames make a single click. The temporary
  // stream closes at the end of this statement, so the file is complete before the game reads it.
  // The process id in its name keeps parallel runs apart.
  std::ofstream(replay) << R"({ "events": [ { "frame": 20, "mouse": 0, "x": 150, "y": 80 },
    { "frame": 21, "mouse": 0, "down": true, "x": 150, "y": 80 },
    { "frame": 22, "mouse": 0, "down": false, "x": 150, "y": 80 } ] })";
  testing_support::CaptureOptions with;
  with.prefsFile = prefs.path();
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Menu", 60, with);
  std::filesystem::remove(replay);
  // Opened again before the ASSERT, which may leave the test early, so the process never goes on
  // with the store closed.
  engine::Prefs::Open(prefs.path());
  ASSERT_TRUE(shot);
  EXPECT_GT(CountIn(*shot, 590, 45, 690, 95, Gold), 300) << "the gold title";
  testing_support::ExpectPixels(*shot, {{"the sound switch's check", 432, 190, Green},
                                        {"the sound volume", 800, 190, Blue},
                                        {"the music volume", 800, 290, Blue},
                                        {"the stored preset (Mid) lit", 535, 445, Green},
                                        {"the Low preset not lit", 325, 445, [](Rgb c) { return !Green(c); }},
                                        {"the red back button", 720, 590, [](Rgb c) { return c.r > 90 && c.g < 80; }}});
}

}  // namespace
