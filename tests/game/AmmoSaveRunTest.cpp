// Spent ammunition on the real Game scene, over two starts of the game on one
// store: the first takes the pistol and fires a few shots; the second finds the
// rounds it left and loads the pistol from them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/reflect/Json.h"
#include "tests/testing/DumpJson.h"

namespace {

namespace fs = std::filesystem;

using testing_support::FindComponent;
using testing_support::FindObject;

// The pistol's slot on the weapon-choice panel, on a 1280 x 720 screen.
constexpr const char* PistolAt = R"("x": 720, "y": 433)";

std::string Pick(int frame, const char* at) {
  return "{ \"frame\": " + std::to_string(frame) + ", \"key\": \"Tab\", \"down\": true }, { \"frame\": " +
         std::to_string(frame + 2) + ", \"key\": \"Tab\", \"down\": false }, { \"frame\": " + std::to_string(frame + 6) +
         ", \"touch\": 0, \"phase\": \"began\", " + at + " }, { \"frame\": " + std::to_string(frame + 8) +
         ", \"touch\": 0, \"phase\": \"ended\", " + at + " }";
}

class AmmoRuns : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(prefs_.string() + ext);
  }
  // One start of the game on the shared store; the dump it leaves.
  engine::Json Run(int frames, const std::string& events) {
    const fs::path replay = Temp("replay.json"), dump = Temp("dump.json");
    std::ofstream(replay) << "{ \"events\": [ " << events << " ] }";
    const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 env -u DISPLAY -u WAYLAND_DISPLAY '" + game.string() +
                      "' --headless --scene Game --frames " + std::to_string(frames) + " --replay '" +
                      replay.string() + "' --dump '" + dump.string() + "' --prefs '" + prefs_.string() + "' > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    fs::remove(replay);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(dump);
    engine::Json d = engine::Json::parse(in, nullptr, false);
    fs::remove(dump);
    return d;
  }
  static int Reserve(const engine::Json& dump) {
    const engine::Json* o = FindObject(dump, "AmmoManager/mm9");
    const engine::Json* c = o ? FindComponent(*o, "JointAmmoContainer") : nullptr;
    if (!c) ADD_FAILURE() << "no 9 mm container in the dump";
    return c ? (*c)["fields"]["ammoCount"].get<int>() : -1;
  }
  fs::path Temp(const std::string& name) const {
    return fs::temp_directory_path() / ("bayside-ammo-" + std::to_string(::getpid()) + "-" + name);
  }
  fs::path prefs_ = Temp("prefs.db");
};

TEST_F(AmmoRuns, TheNextStartFindsTheAmmunitionTheLastOneLeft) {
  // 48 rounds of 9 mm; the pistol loads 12 of them, and whatever is left in it
  // goes back to the reserve when the run ends.
  const std::string shoot = Pick(20, PistolAt) +
                            R"(, { "frame": 40, "key": "R", "down": true }, { "frame": 55, "key": "F", "down": true },
                               { "frame": 100, "key": "F", "down": false })";
  const engine::Json first = Run(110, shoot);
  ASSERT_TRUE(first.contains("objects"));
  const int left = Reserve(first);
  EXPECT_LT(left, 48) << "shots were fired";
  EXPECT_GT(left, 36) << "the cartridge's rest went back";

  // The next start: the pistol taken again loads from what was left.
  const engine::Json second = Run(40, Pick(20, PistolAt));
  ASSERT_TRUE(second.contains("objects"));
  const engine::Json* text = FindObject(second, "UI/Canvas/Game/AmmoText");
  ASSERT_TRUE(text);
  EXPECT_EQ((*FindComponent(*text, "Text"))["fields"]["text"], "12 / " + std::to_string(left - 12));
  EXPECT_EQ(Reserve(second), left);
}

}  // namespace
