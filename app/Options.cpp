#include "app/Options.h"

#include "engine/scene/SceneManager.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace bayside {

const char* Usage() {
  return "usage: bayside [--headless] [--scene NAME] [--frames N] [--replay FILE] [--dump FILE]\n"
         "               [--prefs FILE] [--data DIR] [--seed N] [--screenshot FILE]\n";
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(std::string(a) + " needs a value");
      return argv[++i];
    };
    auto number = [&](long long min) {
      const std::string v = value();
      char* end = nullptr;
      const long long n = std::strtoll(v.c_str(), &end, 10);
      if (v.empty() || *end || n < min) throw std::runtime_error(std::string(a) + " needs a whole number, not \"" + v + "\"");
      return n;
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--scene") o.scene = value();
    else if (a == "--frames") o.frames = static_cast<int>(number(0));
    else if (a == "--replay") o.replayFile = value();
    else if (a == "--dump") o.dumpFile = value();
    else if (a == "--prefs") o.prefsFile = value();
    else if (a == "--data") o.dataDir = value();
    else if (a == "--seed") o.seed = static_cast<std::uint64_t>(number(0));
    else if (a == "--screenshot") o.screenshotFile = value();
    else throw std::runtime_error("unknown option " + std::string(a));
  }
  // No window system: headless all the same.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) o.headless = true;
  return o;
}

// The city once it is there; until then the grey-box render scene, then the engine's sandbox.
std::string DefaultScene() {
  for (const char* s : {"Game", "RenderTest"})
    if (engine::SceneManager::Exists(s)) return s;
  return "Sandbox";
}

}  // namespace bayside
