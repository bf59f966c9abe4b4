// bayside: the game. Without a window system (or with --headless) it runs the
// scene loop at a fixed 1/60 s frame delta, for tests and scripted play.
//
// Exit codes: 0 the run ended (its frames ran out, the game quit, the window was
// closed, or SIGINT / SIGTERM arrived: the quit hooks ran and --dump and
// --screenshot were written); 1 a --dump or --screenshot could not be written at
// the end; 2 the command line or the data was refused before play began, and
// nothing was written; 3 the run ended but the preferences store could not be
// saved (the dump and the screenshot were still written).
#include "app/Options.h"
#include "app/Replay.h"
#include "app/StartChecks.h"
#include "engine/app/Application.h"
#include "engine/channel/DesktopChannel.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Dump.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#if BAYSIDE_HAS_ENGINE_PREFS
#include "engine/prefs/Prefs.h"
#endif
#if BAYSIDE_HAS_ENGINE_RENDER
#include "engine/render/Image.h"
#include "engine/render/RenderService.h"
#endif
#if BAYSIDE_HAS_ENGINE_INPUT
#include "engine/input/DesktopBindings.h"
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>

namespace {

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

// Refuses a replay that presses a button the game has no name for: it would
// press nothing and the run would not show why. The names are those of the
// desktop bindings, read before anything starts.
// A replay's teleport goes through the scene's CheatManager, called by name.
void TeleportThroughCheats(const std::string& where) {
  const engine::reflect::TypeInfo* cheats = engine::reflect::Registry::Find("CheatManager");
  engine::Component* found = nullptr;
  if (cheats && engine::World::Exists())
    engine::World::Get().ForEachObject([&](engine::SceneObject* o) {
      if (found || !o->activeInHierarchy()) return;
      for (const auto& c : o->components())
        if (cheats->isInstance(c.get())) found = c.get();
    });
  if (!found) {
    engine::log::Warning("replay: no CheatManager in the scene; the teleport to \"{}\" is ignored", where);
    return;
  }
  engine::reflect::Registry::Invoke(found, "TeleportTo", engine::reflect::Arg(where));
}

void CheckReplayButtons(const bayside::Replay& replay) {
#if BAYSIDE_HAS_ENGINE_INPUT
  const std::string path = engine::app::Application::DataPath() + "/input/bindings.json";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;  // no bindings: nothing to check against
  std::vector<std::string> bound;
  try {
    const engine::DesktopBindings bindings = engine::DesktopBindings::Load(path);
    for (const auto& b : bindings.buttons()) bound.push_back(b.name);
  } catch (const std::exception&) {
    return;  // the input facility reports bad bindings itself, and plays without them
  }
  if (bound.empty()) return;
  const std::set<std::string, std::less<>> known(bound.begin(), bound.end());
  replay.CheckButtons([&](std::string_view name) { return known.count(name) != 0; }, Join(bound));
#else
  (void)replay;
#endif
}

std::string EndedBy(int signal, bool quit) {
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGINT) return "SIGINT";
  return quit ? "quit" : "frames";
}

// Plays the loaded scene to its end and writes the outputs; returns 0, or 1 when
// an output could not be written.
int Play(engine::Runtime& runtime, const bayside::Options& opt, std::optional<bayside::Replay>& replay) {
  int rc = 0;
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
  const bool quit = runtime.quitRequested();
  runtime.Quit();

  // Both outputs are attempted: one failing does not cost the other.
  if (!opt.screenshotFile.empty()) {
#if BAYSIDE_HAS_ENGINE_RENDER
    if (!engine::render::CaptureScreenshot(opt.screenshotFile)) {
      std::fprintf(stderr, "bayside: --screenshot %s: not written (%s)\n", opt.screenshotFile.c_str(),
                   windowed ? "the frame could not be read or saved" : "a screenshot needs a window");
      rc = 1;
    }
#else
    std::fprintf(stderr, "bayside: this build has no renderer for --screenshot\n");
    rc = 1;
#endif
  }
  if (!opt.dumpFile.empty()) {
    engine::Json dump = engine::scene::DumpWorld();
    dump["timeScale"] = engine::Time::timeScale();
    dump["endedBy"] = EndedBy(engine::app::Application::QuitSignal(), quit);
    errno = 0;
    std::ofstream out(opt.dumpFile);
    if (out) out << dump.dump(2) << "\n";
    out.close();
    if (!out) {
      std::fprintf(stderr, "bayside: --dump %s: not written (%s)\n", opt.dumpFile.c_str(),
                   errno ? std::strerror(errno) : "write failed");
      rc = 1;
    }
  }
  return rc;
}

}  // namespace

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
  if (opt.headless && opt.frames < 0) {
    // Nothing on screen and no end in sight: say so before anything else.
    std::printf("bayside: running headless%s until it quits; Ctrl-C to stop\n",
                opt.noWindowSystem ? " (no window system)" : "");
    std::fflush(stdout);
  }

  // Everything the command line names is checked before anything starts, so
  // that a refused run writes nothing; every refusal is reported, not just the first.
  bool refused = false;
  auto refuse = [&](const std::string& what, const std::string& why) {
    std::fprintf(stderr, "bayside: %s: %s\n", what.c_str(), why.c_str());
    refused = true;
  };
  bool dataOk = true;
  if (!opt.dataDir.empty()) {
    if (const std::string why = bayside::CheckDataFolder(opt.dataDir); !why.empty()) {
      refuse("--data " + opt.dataDir, why);
      dataOk = false;
    } else {
      engine::app::Application::SetDataPath(opt.dataDir);
    }
  }
  // The scene and the replay's buttons are looked up in the data.
  std::string scene;
  std::optional<bayside::Replay> replay;
  if (dataOk) {
    scene = opt.scene.empty() ? bayside::DefaultScene() : opt.scene;
    if (!engine::SceneManager::Exists(scene)) {
      const std::string& data = engine::app::Application::DataPath();
      std::fprintf(stderr, "bayside: no scene named \"%s\" in %s/scenes; the scenes are: %s\n", scene.c_str(),
                   data.c_str(), Join(bayside::ScenesIn(data)).c_str());
      refused = true;
    }
    if (!opt.replayFile.empty()) {
      try {
        replay = bayside::Replay::Load(opt.replayFile);
        CheckReplayButtons(*replay);
        replay->SetTeleport(TeleportThroughCheats);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "bayside: %s\n", e.what());
        refused = true;
      }
    }
  }
  auto check = [&](const char* option, const std::string& path, std::string (*fn)(const std::string&)) {
    if (path.empty()) return;
    if (const std::string why = fn(path); !why.empty()) refuse(std::string(option) + " " + path, why);
  };
  check("--dump", opt.dumpFile, &bayside::CheckOutputFile);
  check("--screenshot", opt.screenshotFile, &bayside::CheckOutputFile);
#if BAYSIDE_HAS_ENGINE_PREFS
  // The user's own store is read by the store itself; only its disk is looked at here.
  const std::string prefsPath = opt.prefsFile.empty() ? engine::prefs::DefaultPath() : opt.prefsFile;
  if (opt.prefsFile.empty()) {
    if (const std::string why = bayside::CheckStoreRoom(prefsPath); !why.empty())
      refuse("the preferences store " + prefsPath, why);
  } else {
    check("--prefs", prefsPath, &bayside::CheckPrefsFile);
  }
#endif
  if (refused) return 2;

  // From here on Ctrl-C and SIGTERM end play the way quitting does.
  engine::app::Application::QuitOnTerminationSignals();

  using engine::channel::RewardOutcome;
  engine::channel::DesktopChannel::SetRewardOutcome(opt.ads == "fail"    ? RewardOutcome::Failed
                                                    : opt.ads == "close" ? RewardOutcome::Closed
                                                                         : RewardOutcome::Paid);

#if BAYSIDE_HAS_ENGINE_PREFS
  try {
    engine::Prefs::Open(prefsPath);
  } catch (const std::exception& e) {
    // A disk that filled up since the check is named as the cause.
    const std::string disk = bayside::CheckStoreRoom(prefsPath);
    std::fprintf(stderr, "bayside: %s%s%s\n", e.what(), disk.empty() ? "" : "; ", disk.c_str());
    return 2;
  }
  // Until the scene has loaded, saves wait: a scene that fails to load leaves the store as it was.
  engine::Prefs::HoldSaves();
#endif

  engine::RuntimeOptions ro;
  ro.headless = opt.headless;
  ro.prefsPath.clear();  // the store is open already
  ro.seed = opt.seed;
  int rc = 0;
  {
    std::unique_ptr<engine::Runtime> runtime;
    try {
      runtime = std::make_unique<engine::Runtime>(ro);
      // Headless and scripted runs count frames: a scene's navigation bake holds its frame.
      engine::SceneManager::SetFinishStartWorkInFrame(opt.headless || !opt.replayFile.empty());
      engine::SceneManager::LoadNow(scene);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bayside: %s\n", e.what());
      // The teardown's hooks find their saves held; then the store goes as it came.
      runtime.reset();
#if BAYSIDE_HAS_ENGINE_PREFS
      engine::Prefs::Abandon();
#endif
      return 2;
    }
#if BAYSIDE_HAS_ENGINE_PREFS
    engine::Prefs::ReleaseSaves();
#endif
    try {
      rc = Play(*runtime, opt, replay);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bayside: %s\n", e.what());
      return 2;
    }
  }
#if BAYSIDE_HAS_ENGINE_PREFS
  // The runtime's end made the last save: what it could not write is lost with the process.
  if (const std::string failure = engine::Prefs::SaveFailure(); !failure.empty()) {
    std::fprintf(stderr, "bayside: the progress since the last good save is lost: %s\n", failure.c_str());
    rc = 3;
  }
#endif
  return rc;
}
