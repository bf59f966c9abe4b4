#pragma once
// The command line of the bayside executable.
#include <cstdint>
#include <limits>
#include <string>

namespace bayside {

struct Options {
  // The frame counter is an int: larger counts would wrap.
  static constexpr int MaxFrames = std::numeric_limits<int>::max();
  bool headless = false;
  bool noWindowSystem = false;  // headless because there is no display to open
  bool help = false;
  std::string scene;
  int frames = -1;  // -1: until quit
  std::string replayFile, dumpFile, prefsFile, dataDir, screenshotFile;
  std::uint64_t seed = 12345;
  std::string ads = "pay";  // how the desktop's rewarded videos end: pay, fail or close
};

// Throws std::runtime_error, naming the option, for an unknown option, one given
// twice, or a missing, empty or bad value.
Options ParseOptions(int argc, char** argv);
const char* Usage();
// The scene the play command starts with.
std::string DefaultScene();

}  // namespace bayside
