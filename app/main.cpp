// bayside: the game. Without a window system (or with --headless) it runs the
// scene loop at a fixed 1/60 s frame delta, for tests and scripted play.
#include "app/Options.h"
#include "app/Replay.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Dump.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#if BAYSIDE_HAS_ENGINE_RENDER
#include "engine/render/Image.h"
#include "engine/render/RenderService.h"
#endif

#include <algorithm>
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
    bool windowed = false;
#if BAYSIDE_HAS_ENGINE_RENDER
    if (auto* r = engine::render::RenderService::Instance()) windowed = r->hasWindow();
#endif
    // Play in a window follows the wall clock; a counted run keeps the fixed
    // delta so that it renders the same frames every time.
    const bool realTime = windowed && opt.frames < 0;
    engine::Stopwatch clock;
    for (int frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
      if (replay) replay->Apply(frame);
      float delta = -1;
      if (realTime) {
        delta = frame == 0 ? 1.0f / 60.0f : static_cast<float>(std::min(clock.ElapsedSeconds(), 0.1));
        clock.Restart();
      }
      runtime.Step(delta);
      if (runtime.quitRequested()) break;
    }
    if (!opt.screenshotFile.empty()) {
#if BAYSIDE_HAS_ENGINE_RENDER
      if (!engine::render::CaptureScreenshot(opt.screenshotFile)) {
        std::fprintf(stderr, "bayside: no frame to write to %s (a screenshot needs a window)\n",
                     opt.screenshotFile.c_str());
        return 1;
      }
#else
      std::fprintf(stderr, "bayside: this build has no renderer for --screenshot\n");
      return 1;
#endif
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
