#pragma once
// Screenshot tests: runs the game under a virtual display and reads the last
// frame back, with pixel probes placed from the top-left as people read a picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace testing_support {

inline bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string p = path;
  for (size_t start = 0; start <= p.size();) {
    const size_t end = std::min(p.find(':', start), p.size());
    if (std::filesystem::exists(std::filesystem::path(p.substr(start, end - start)) / program)) return true;
    start = end + 1;
  }
  return false;
}

struct Rgb {
  int r, g, b;
};

inline Rgb PixelAt(const engine::render::Texture& t, int x, int yFromTop) {
  const engine::Color c = t.GetPixel(x, t.height() - 1 - yFromTop);
  return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}

struct PixelProbe {
  const char* what;
  int x, y;  // pixels from the top-left
  bool (*ok)(Rgb);
};

// What a screenshot run takes besides its scene and frames: a preferences store
// to start from (a saved game) and a replay of input to play.
struct CaptureOptions {
  std::string prefsFile;
  std::string replayFile;
};

inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Renders the scene for some frames in a 1280x720 window under xvfb-run and
// returns the last frame; a failed run or read is a test failure (null result).
// With a data folder the game plays from it instead of data/ (a scene changed for the shot).
inline engine::render::TexturePtr CaptureGame(const std::string& scene, int frames, const CaptureOptions& with = {},
                                              const std::string& dataDir = {}) {
  const std::filesystem::path game = std::filesystem::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  EXPECT_TRUE(std::filesystem::exists(game)) << game << " is not built";
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("bayside-shot-" + scene + "-" + std::to_string(::getpid()) + ".png");
  std::filesystem::remove(out);
  // Leaks are checked in the child too; the display libraries' own, kept until
  // exit, are suppressed by name. SDL and Mesa unload the session-bus library and
  // the GL driver before the leak check runs, which would leave their frames
  // nameless; preloading keeps them mapped so the suppressions can match.
  std::string preload = "libdbus-1.so.3";
  for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
    if (std::filesystem::exists(driver)) preload += std::string(" ") + driver;
  std::string cmd =
      "LD_PRELOAD=" + Quoted(preload) + " ASAN_OPTIONS=verify_asan_link_order=0 LSAN_OPTIONS=suppressions=" +
      Quoted(BAYSIDE_SOURCE_DIR "/tests/testing/lsan.supp") +
      ":print_suppressions=0 xvfb-run -a -s \"-screen 0 1280x720x24\" " + Quoted(game.string()) + " --scene " + scene +
      " --frames " + std::to_string(frames) + " --screenshot " + Quoted(out.string());
  if (!with.prefsFile.empty()) cmd += " --prefs " + Quoted(with.prefsFile);
  if (!with.replayFile.empty()) cmd += " --replay " + Quoted(with.replayFile);
  if (!dataDir.empty()) cmd += " --data " + Quoted(dataDir);
  cmd += " > /dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << cmd;
  if (rc != 0) return nullptr;
  std::string error;
  auto shot = engine::render::LoadPng(out.string(), &error);
  std::filesystem::remove(out);
  EXPECT_TRUE(shot) << error;
  if (shot) {
    EXPECT_EQ(shot->width(), 1280);
    EXPECT_EQ(shot->height(), 720);
  }
  return shot;
}

inline void ExpectPixels(const engine::render::Texture& shot, const std::vector<PixelProbe>& probes) {
  for (const auto& p : probes) {
    const Rgb c = PixelAt(shot, p.x, p.y);
    EXPECT_TRUE(p.ok(c)) << p.what << " at " << p.x << "," << p.y << " is " << c.r << "," << c.g << "," << c.b;
  }
}

}  // namespace testing_support
