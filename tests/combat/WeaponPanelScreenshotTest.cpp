// The weapon-choice panel in the game under a virtual display: Tab opens it
// over the street, the hero's eight slots in two rows, the close button below, the
// scene dimmed behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/GameScreenshot.h"

namespace {

using testing_support::Rgb;

// The slot buttons' dark blue-grey.
bool SlotButton(Rgb c) { return c.r < 70 && c.b > c.r + 15 && c.b > 50 && c.b < 110; }

TEST(WeaponPanelScreenshot, TabOpensTheSlotsOverTheDimmedStreet) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const std::filesystem::path replay =
      std::filesystem::temp_directory_path() / ("bayside-weapon-panel-" + std::to_string(::getpid()) + ".json");
  std::ofstream(replay) << R"({ "events": [
      { "frame": 20, "key": "Tab", "down": true }, { "frame": 22, "key": "Tab", "down": false } ] })";
  testing_support::CaptureOptions with;
  with.replayFile = replay.string();
  auto shot = testing_support::CaptureGame("Game", 40, with);
  std::filesystem::remove(replay);
  ASSERT_TRUE(shot);
  testing_support::ExpectPixels(
      *shot, {
                 {"the first slot, top left", 400, 250, SlotButton},
                 {"the third slot, top row", 720, 250, SlotButton},
                 {"the last slot, bottom right", 880, 470, SlotButton},
                 {"between two slots the dimmed scene", 480, 250, [](Rgb c) { return !SlotButton(c); }},
                 {"the red close button below", 640, 617, [](Rgb c) { return c.r > 110 && c.g < 80 && c.b < 80; }},
                 {"the sky, dimmed behind the panel", 800, 60, [](Rgb c) { return c.b < 140; }},
             });
}

}  // namespace
