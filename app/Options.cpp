#include "app/Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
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
  std::set<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // A second --prefs or --dump would quietly win over the first.
    if (a.starts_with("--") && !given.insert(a).second) throw std::runtime_error(std::string(a) + " is given twice");
    // An empty value is no value: taken as "not given", --prefs "" would play on the user's own store.
    // An option in its place means the value was left out.
    auto text = [&](const char* what) -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(std::string(a) + " needs a value");
      const std::string v = argv[++i];
      if (v.empty()) throw std::runtime_error(std::string(a) + " needs " + what + ", not an empty text");
      if (v.starts_with("--"))
        throw std::runtime_error(std::string(a) + " needs " + what + ", not the option " + v);
      return v;
    };
    auto value = [&]() -> std::string { return text("a value"); };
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
      o.scene = text("a scene name");
    else if (a == "--frames")
      o.frames = static_cast<int>(number(0, Options::MaxFrames));
    else if (a == "--replay")
      o.replayFile = text("a file name");
    else if (a == "--dump")
      o.dumpFile = text("a file name");
    else if (a == "--prefs")
      o.prefsFile = text("a file name");
    else if (a == "--data")
      o.dataDir = text("a folder");
    else if (a == "--seed")
      o.seed = static_cast<std::uint64_t>(number(0, ULLONG_MAX));
    else if (a == "--screenshot")
      o.screenshotFile = text("a file name");
    else if (a == "--ads") {
      o.ads = text("pay, fail or close");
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
