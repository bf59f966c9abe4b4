// bayside: the game. Without a window system (or with --headless) it runs the
// scene loop at a fixed 1/60 s frame delta, for tests and scripted play.
#include "app/Options.h"
#include "app/Replay.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Dump.h"
#include "engine/scene/SceneManager.h"

#include <cstdio>
#include <fstream>
#include <optional>

int main(int argc, char** argv) {
  bayside::Options opt;
  try {
    opt = bayside::ParseOptions(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bayside: %s\n%s", e.what(), bayside::Usage());
    return 2;
  }
  if (opt.help) {
    std::fputs(bayside::Usage(), stdout);
    return 0;
  }
  if (!opt.dataDir.empty()) engine::app::Application::SetDataPath(opt.dataDir);

  std::optional<bayside::Replay> replay;
  if (!opt.replayFile.empty()) {
    try {
      replay = bayside::Replay::Load(opt.replayFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bayside: %s\n", e.what());
      return 2;
    }
  }

  engine::RuntimeOptions ro;
  ro.headless = opt.headless;
  ro.prefsPath = opt.prefsFile;
  ro.seed = opt.seed;
  try {
    engine::Runtime runtime(ro);
    const std::string scene = opt.scene.empty() ? bayside::DefaultScene() : opt.scene;
    if (!engine::SceneManager::Exists(scene)) {
      std::fprintf(stderr, "bayside: no scene named \"%s\" (looked in %s/scenes)\n", scene.c_str(),
                   engine::app::Application::DataPath().c_str());
      return 2;
    }
    engine::SceneManager::LoadNow(scene);
    for (int frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
      if (replay) replay->Apply(frame);
      runtime.Step();
      if (runtime.quitRequested()) break;
    }
    if (!opt.dumpFile.empty()) {
      std::ofstream out(opt.dumpFile);
      out << engine::scene::DumpWorld().dump(2) << "\n";
      if (!out) {
        std::fprintf(stderr, "bayside: cannot write %s\n", opt.dumpFile.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bayside: %s\n", e.what());
    return 2;
  }
  return 0;
}
