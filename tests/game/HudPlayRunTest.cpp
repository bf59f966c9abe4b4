// Scripted runs of the real scenes as a new player plays them: the HUD's
// level-up button and the upgrade screen, the far-clip slider, the stamina bar,
// the developer keys, the touch controls on the desktop and the dead hero's
// dialog. Pixel positions are those of the 1280x720 screen, origin bottom-left;
// the HUD is laid out for 1920x1080, so its positions scale by 2/3.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/reflect/Json.h"
#include "tests/testing/DumpJson.h"
#include "tests/testing/GameScreenshot.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using testing_support::FindComponent;
using testing_support::FindObject;

class HudPlayRun : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("bayside-hudplay-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Plays the Game scene headless with the events on the run's own store; with
  // a data folder, from it instead of data/.
  Json Play(int frames, const std::string& events, const fs::path& data = {}) {
    const fs::path replay = dir / "replay.json", dump = dir / "dump.json";
    std::ofstream(replay) << "{ \"events\": [" << events << "] }";
    const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + game.string() + "' --headless --scene Game --frames " +
                      std::to_string(frames) + " --replay '" + replay.string() + "' --dump '" + dump.string() +
                      "' --prefs '" + (dir / "prefs.db").string() + "'";
    if (!data.empty()) cmd += " --data '" + data.string() + "'";
    cmd += " > '" + (dir / "log.txt").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(dump);
    return in ? Json::parse(in) : Json::object();
  }

  static const Json* Fields(const Json& dump, const std::string& path, const std::string& type) {
    const Json* o = FindObject(dump, path);
    EXPECT_TRUE(o) << path << " is not in the dump";
    if (!o) return nullptr;
    const Json* c = FindComponent(*o, type);
    EXPECT_TRUE(c) << path << " has no " << type;
    return c ? &(*c)["fields"] : nullptr;
  }
  static bool Active(const Json& dump, const std::string& path) {
    const Json* o = FindObject(dump, path);
    EXPECT_TRUE(o) << path << " is not in the dump";
    return o && (*o)["active"].get<bool>();
  }
  // A click of the left button, the mouse moved there the frame before.
  static std::string Click(int frame, int x, int y) {
    const std::string at = ", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + " }";
    return "{ \"frame\": " + std::to_string(frame - 1) + ", \"mouse\": 0" + at +
           ", { \"frame\": " + std::to_string(frame) + ", \"mouse\": 0, \"down\": true" + at +
           ", { \"frame\": " + std::to_string(frame + 1) + ", \"mouse\": 0, \"down\": false" + at;
  }
  static std::string Key(int frame, const std::string& key, bool down) {
    return "{ \"frame\": " + std::to_string(frame) + ", \"key\": \"" + key +
           "\", \"down\": " + (down ? "true" : "false") + " }";
  }
  static std::string Press(int frame, const std::string& key) {
    return Key(frame, key, true) + ", " + Key(frame + 1, key, false);
  }
};

constexpr const char* kHud = "UI/Canvas/Game/";
std::string Hud(const std::string& path) { return kHud + path; }

TEST_F(HudPlayRun, F9sExperienceLevelsTheHeroUpAndTheUpgradeScreenSpendsThePointOnStamina) {
  // 22 presses of 50 fill the first level's 1100. Left Alt frees the cursor in
  // play; the level-up button (top left) opens the upgrade screen, whose first
  // page's third row is the stamina with its + on the right.
  std::string events;
  for (int i = 0; i < 22; ++i) events += Press(5 + 2 * i, "F9") + ", ";
  events += Key(58, "LeftAlt", true) + ", " + Click(62, 100, 608) + ", " + Key(64, "LeftAlt", false) + ", " +
            Click(70, 923, 290);
  const Json d = Play(80, events);

  EXPECT_EQ((*Fields(d, Hud("GamePanel/ExperienceText"), "Text"))["text"], "0/1210") << "level 2, none over";
  ASSERT_TRUE(FindObject(d, Hud("UpgradePanel"))) << "the scene holds the upgrade screen";
  EXPECT_TRUE(Active(d, Hud("UpgradePanel"))) << "the level-up button opened it";
  EXPECT_FALSE(Active(d, Hud("GamePanel"))) << "in place of the HUD";
  EXPECT_EQ(d["timeScale"], 0.0) << "the game waits while points are spent";
  EXPECT_EQ((*Fields(d, Hud("UpgradePanel/Points"), "Text"))["text"], "升级点数: 0") << "the point is spent";
  EXPECT_FALSE(Active(d, Hud("GamePanel/LevelUpButton"))) << "no point left to spend";
  EXPECT_FLOAT_EQ((*Fields(d, Hud("UpgradePanel/Pages/Personage/Stamina/Level"), "Slider"))["value"].get<float>(), 1);

  const Json* hero = Fields(d, "Player", "Player");
  ASSERT_TRUE(hero);
  int staminaLevel = -1;
  for (const Json& s : (*hero)["stats"]["upgradeValues"])
    if (s["stat"] == "Stamina") staminaLevel = s["SpentPoints"].get<int>();
  EXPECT_EQ(staminaLevel, 1);
  EXPECT_FLOAT_EQ((*hero)["stats"]["stamina"]["Max"].get<float>(), 120) << "the stamina's level-1 value";
  EXPECT_FLOAT_EQ((*Fields(d, Hud("GamePanel/StaminaBar"), "StatBar"))["max"].get<float>(), 120)
      << "and its bar shows it";
}

TEST_F(HudPlayRun, TheFarClipSliderSetsTheFarClipItShowsAndTheNextGameStartsWithIt) {
  // Paused, the slider (0, -90 below the centre of 1080 lines, 820 wide) is
  // clicked three quarters along: 100 + 0.75 x 550 m, whole metres.
  const Json set = Play(170, Press(5, "Escape") + ", " + Click(26, 777, 100) + ", " + Press(30, "Escape"));
  const Json* slider = Fields(set, Hud("PausePanel/Quality/FarClip"), "Slider");
  ASSERT_TRUE(slider);
  EXPECT_NEAR((*slider)["value"].get<float>(), 513, 1);
  EXPECT_FLOAT_EQ((*Fields(set, "GameCamera/Camera", "Camera"))["farClipPlane"].get<float>(),
                  (*slider)["value"].get<float>())
      << "past the scene's first two seconds the camera keeps the slider's far clip";

  // The next game on the same store, walking (Q held) up the street with the keys.
  const Json next =
      Play(150, Key(5, "W", true) + ", " + Key(5, "Q", true) + ", " + Key(65, "W", false) + ", " + Key(65, "Q", false));
  EXPECT_FLOAT_EQ((*Fields(next, "GameCamera/Camera", "Camera"))["farClipPlane"].get<float>(),
                  (*slider)["value"].get<float>())
      << "the stored far clip is the one that applies";
  const float walked = (*FindObject(next, "Player"))["position"][2].get<float>();
  EXPECT_GT(walked, 0.5f);
  EXPECT_LT(walked, 2.5f) << "a walk, not the run's 3.7 m in a second";
  EXPECT_FLOAT_EQ((*Fields(next, Hud("Controls"), "CanvasGroup"))["alpha"].get<float>(), 0)
      << "the touch controls hide while the keys and the locked mouse play";
  for (const char* gone : {"Jab", "Cross", "Action"})
    EXPECT_FALSE(FindObject(next, Hud("Controls/Character/OnFoot/") + gone)) << "no on-screen " << gone;
}

TEST_F(HudPlayRun, SprintingDrainsTheStaminaBarOSwitchesToOrthographicAndLeftAltShowsTheControlsInPlay) {
  const Json d = Play(85, Key(5, "W", true) + ", " + Key(5, "LeftShift", true) + ", " + Key(65, "W", false) + ", " +
                              Key(65, "LeftShift", false) + ", " + Press(70, "O") + ", " + Key(75, "LeftAlt", true));
  const Json* bar = Fields(d, Hud("GamePanel/StaminaBar"), "StatBar");
  const Json* hero = Fields(d, "Player", "Player");
  ASSERT_TRUE(bar && hero);
  EXPECT_LT((*bar)["current"].get<float>(), (*bar)["max"].get<float>()) << "the sprint spent stamina";
  EXPECT_FLOAT_EQ((*bar)["current"].get<float>(), (*hero)["stats"]["stamina"]["Current"].get<float>())
      << "the bar shows the hero's";
  EXPECT_TRUE((*Fields(d, "GameCamera/Camera", "Camera"))["orthographic"].get<bool>()) << "O switched it";
  EXPECT_FLOAT_EQ((*Fields(d, Hud("Controls"), "CanvasGroup"))["alpha"].get<float>(), 1) << "Left Alt held shows them";
  EXPECT_EQ(d["timeScale"], 1.0) << "and does not pause";
}

TEST_F(HudPlayRun, TheExitDialogOfADeadHeroOffersTheDeadHerosChoices) {
  // The hero starts past the city's east wall facing the open sea and walks off; dead
  // on the plane under it, the pause panel's exit asks for confirmation.
  const fs::path data = dir / "data";
  fs::copy(BAYSIDE_DATA_DIR, data, fs::copy_options::recursive);
  const fs::path scene = data / "scenes" / "Game.json";
  Json g;
  {
    std::ifstream in(scene);
    g = Json::parse(in);
  }
  for (Json& o : g["objects"])
    if (o.value("name", "") == "Player") {
      o["position"] = Json::array({757, 0, -250});
      o["rotation"] = Json::array({0, 90, 0});
    }
  std::ofstream(scene) << g.dump(1);
  const Json d = Play(
      340, Key(20, "W", true) + ", " + Key(120, "W", false) + ", " + Press(300, "Escape") + ", " + Click(321, 640, 293),
      data);
  EXPECT_TRUE((*Fields(d, "Player", "Player"))["Dead"].get<bool>());
  EXPECT_TRUE(Active(d, "YesNoPanel/Content")) << "the dialog asks";
  const Json* dialog = Fields(d, "YesNoPanel", "UniversalYesNoPanel");
  ASSERT_TRUE(dialog);
  EXPECT_NE((*dialog)["ShowAdsSprite"], (*dialog)["yesSprite"]) << "the data gives the dead hero's own images";
  EXPECT_EQ((*Fields(d, "YesNoPanel/Content/Yes", "Image"))["sprite"], (*dialog)["ShowAdsSprite"]);
  EXPECT_EQ((*Fields(d, "YesNoPanel/Content/No", "Image"))["sprite"], (*dialog)["LoseMoneySprite"]);
}

TEST(HudPlayScreenshot, TheMenuShowsNoFrameTimeOverlay) {
  if (!testing_support::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = testing_support::CaptureGame("Menu", 10);
  ASSERT_TRUE(shot);
  // The overlay's white text would sit in the top-right corner, over the menu's dark sky.
  int bright = 0;
  for (int y = 12; y < 60; ++y)
    for (int x = 1055; x < 1270; ++x) {
      const testing_support::Rgb c = testing_support::PixelAt(*shot, x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++bright;
    }
  EXPECT_EQ(bright, 0) << "text in the top-right corner";
}

}  // namespace
