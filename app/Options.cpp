#include "app/Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "engine/scene/SceneManager.h"

namespace bayside {

const char* Usage() {
  return "usage: bayside [--headless] [--scene NAME] [--frames N] [--replay FILE] [--dump FILE]\n"
         "               [--prefs FILE] [--data DIR] [--seed N] [--screenshot FILE]\n"
         "               [--ads pay|fail|close]\n";
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(std::string(a) + " needs a value");
      return argv[++i];
    };
    // Whole numbers in min..max; anything else (signs, spaces, overflow) is refused
    // rather than wrapped into some other number.
    auto number = [&](unsigned long long min, unsigned long long max) {
      const std::string v = value();
      const bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
      errno = 0;
      char* end = nullptr;
      const unsigned long long n = digits ? std::strtoull(v.c_str(), &end, 10) : 0;
      if (!digits || errno == ERANGE || n < min || n > max)
        throw std::runtime_error(std::string(a) + " needs a whole number from " + std::to_string(min) + " to " +
                                 std::to_string(max) + ", not \"" + v + "\"");
      return n;
    };
    if (a == "--headless")
      o.headless = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--scene")
      o.scene = value();
    else if (a == "--frames")
      o.frames = static_cast<int>(number(0, Options::MaxFrames));
    else if (a == "--replay")
      o.replayFile = value();
    else if (a == "--dump")
      o.dumpFile = value();
    else if (a == "--prefs")
      o.prefsFile = value();
    else if (a == "--data")
      o.dataDir = value();
    else if (a == "--seed")
      o.seed = static_cast<std::uint64_t>(number(0, ULLONG_MAX));
    else if (a == "--screenshot")
      o.screenshotFile = value();
    else if (a == "--ads") {
      o.ads = value();
      if (o.ads != "pay" && o.ads != "fail" && o.ads != "close")
        throw std::runtime_error("--ads needs pay, fail or close, not \"" + o.ads + "\"");
    }
    else
      throw std::runtime_error("unknown option " + std::string(a));
  }
  // No window system: headless all the same.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  o.noWindowSystem = (!display || !*display) && (!wayland || !*wayland);
  if (o.noWindowSystem) o.headless = true;
  return o;
}

// The menu, as the game starts; without it the city, the grey-box render scene, then the engine's sandbox.
std::string DefaultScene() {
  for (const char* s : {"Menu", "Game", "RenderTest"})
    if (engine::SceneManager::Exists(s)) return s;
  return "Sandbox";
}

}  // namespace bayside
