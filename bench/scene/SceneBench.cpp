// Loading "Game" headless: the game's own cold start to its first frame, the
// synchronous load as a whole, and the background load frame by frame, where
// the slowest frame is what a loading screen shows; leaving "Game" for "Menu";
// then "Game" with tens of thousands of objects more, whose load should take
// the same time per object at every count.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Json.h"
#include "engine/scene/SceneManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

extern "C" char** environ;

// The game itself started as a player starts it, headless, for one frame of
// "Game": from the process's start to its exit, so the figure holds the first
// frame and the teardown after it too. The argument: 1 with the sound cache
// made by an earlier start (every start but the first), 0 with it empty.
void BM_ColdStartToFirstGameFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  const bool warmCache = state.range(0) != 0;
  const fs::path home = fs::temp_directory_path() / ("bayside-cold-start-" + std::to_string(::getpid()));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("XDG_CACHE_HOME=") && !std::string_view(*e).starts_with("XDG_DATA_HOME="))
      env.emplace_back(*e);
  env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
  env.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env.push_back("ALSOFT_DRIVERS=null");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {BAYSIDE_GAME_BINARY, "--headless", "--scene", "Game", "--frames", "1",
                                   "--data", BAYSIDE_DATA_DIR, "--prefs", (home / "prefs.db").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto run = [&] {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  fs::remove_all(home);
  fs::create_directories(home);
  if (warmCache && !run()) state.SkipWithError("the game did not start");
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    if (!warmCache) fs::remove_all(home / "cache", ec);
    fs::remove(home / "prefs.db", ec);
    state.ResumeTiming();
    if (!run()) {
      state.SkipWithError("the game did not start");
      break;
    }
  }
  fs::remove_all(home);
}
BENCHMARK(BM_ColdStartToFirstGameFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GameLoadNow(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  for (auto _ : state) {
    engine::Runtime rt;
    benchmark::DoNotOptimize(engine::SceneManager::LoadNow("Game"));
  }
}
BENCHMARK(BM_GameLoadNow)->Unit(benchmark::kMillisecond)->Iterations(5);

// From a running empty scene, "Game" in the background: every frame until it is
// done, then the first second of play. The argument is the load budget in
// microseconds per frame (0: one piece of work per frame); the last is the default.
void BM_GameBackgroundLoadFrames(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  double worstLoading = 0, worstAll = 0, totalFrames = 0;
  for (auto _ : state) {
    engine::Runtime rt;
    engine::SceneManager::RegisterScene("Empty", engine::Json::parse(R"({ "objects": [ { "name": "Spinner" } ] })"));
    engine::SceneManager::LoadNow("Empty");
    engine::SceneManager::SetLoadBudget(static_cast<double>(state.range(0)) * 1e-6);
    rt.StepFrames(3);
    auto op = engine::SceneManager::LoadSceneAsync("Game");
    int frames = 0;
    while (!op->isDone && frames < 10000) {
      const auto t0 = Clock::now();
      rt.Step();
      const double ms = Millis(Clock::now() - t0);
      worstLoading = std::max(worstLoading, ms);
      ++frames;
    }
    if (op->failed) state.SkipWithError(op->error.c_str());
    if (!engine::World::Get().Find("Player")) state.SkipWithError("the loaded scene has no active Player");
    worstAll = worstLoading;
    for (int i = 0; i < 60; ++i) {
      const auto t0 = Clock::now();
      rt.Step();
      worstAll = std::max(worstAll, Millis(Clock::now() - t0));
    }
    totalFrames += frames;
  }
  state.counters["worst_loading_frame_ms"] = worstLoading;
  state.counters["worst_frame_incl_first_second_ms"] = worstAll;
  state.counters["loading_frames"] = totalFrames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameBackgroundLoadFrames)
    ->Arg(0)
    ->Arg(2000)
    ->Arg(static_cast<int64_t>(engine::SceneManager::kDefaultLoadBudget * 1e6))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// From a running "Game", "Menu" loaded at the end of a frame as the pause
// panel's exit does: that frame tears "Game" down and builds "Menu", and should
// pass unseen. The frames after it are the menu's own (its splash soon waits
// on purpose before it loads on), so only the switch and the frame after count.
void BM_LeaveGameForMenu(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  double worstSwitch = 0, worstNext = 0;
  for (auto _ : state) {
    engine::Runtime rt;
    engine::SceneManager::LoadNow("Game");
    rt.StepFrames(30);
    engine::SceneManager::LoadScene("Menu");
    const auto t0 = Clock::now();
    rt.Step();
    const double switchMs = Millis(Clock::now() - t0);
    if (!engine::SceneManager::IsLoaded("Menu") || engine::SceneManager::IsLoaded("Game"))
      state.SkipWithError("the frame did not switch to \"Menu\"");
    const auto t1 = Clock::now();
    rt.Step();
    const double nextMs = Millis(Clock::now() - t1);
    state.SetIterationTime(switchMs * 1e-3);
    worstSwitch = std::max(worstSwitch, switchMs);
    worstNext = std::max(worstNext, nextMs);
  }
  state.counters["worst_switch_frame_ms"] = worstSwitch;
  state.counters["worst_frame_after_ms"] = worstNext;
}
BENCHMARK(BM_LeaveGameForMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The teardown alone: "Game" unloaded as the switch does, before "Menu" is built.
void BM_UnloadGame(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  for (auto _ : state) {
    engine::Runtime rt;
    engine::Scene* game = engine::SceneManager::LoadNow("Game");
    rt.StepFrames(30);
    const auto t0 = Clock::now();
    engine::World::Get().RemoveScene(game);
    state.SetIterationTime(Millis(Clock::now() - t0) * 1e-3);
  }
}
BENCHMARK(BM_UnloadGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// "Game" with `extra` empty objects added to its file, as the city's tens of
// thousands of objects will be.
engine::Json GameWithExtraObjects(int extra) {
  std::ifstream in(std::string(BAYSIDE_DATA_DIR) + "/scenes/Game.json");
  std::stringstream text;
  text << in.rdbuf();
  engine::Json scene = engine::Json::parse(text.str());
  for (int i = 0; i < extra; ++i) scene["objects"].push_back({{"name", "Extra" + std::to_string(i)}});
  return scene;
}

// Seconds of one synchronous load of "Game" with `extra` objects more (the
// runtime's making and the world's teardown not counted).
double TimedLoad(const engine::Json& scene) {
  engine::Runtime rt;
  engine::SceneManager::RegisterScene("Game", scene);
  const auto t0 = Clock::now();
  benchmark::DoNotOptimize(engine::SceneManager::LoadNow("Game"));
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The plain "Game" load, the fastest of a few: what the extra objects add is measured above it.
double PlainGameLoad() {
  static const double seconds = [] {
    const engine::Json plain = GameWithExtraObjects(0);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) best = std::min(best, TimedLoad(plain));
    return best;
  }();
  return seconds;
}

// A load's time per extra object: the same at every count when the load is linear in its objects.
void BM_GameLoadWithExtraObjects(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  const int extra = static_cast<int>(state.range(0));
  const engine::Json scene = GameWithExtraObjects(extra);
  const double plain = PlainGameLoad();
  double total = 0;
  for (auto _ : state) {
    const double seconds = TimedLoad(scene);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["plain_game_ms"] = plain * 1e3;
  state.counters["us_per_extra_object"] = (mean - plain) / extra * 1e6;
}
BENCHMARK(BM_GameLoadWithExtraObjects)
    ->Arg(20000)
    ->Arg(80000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The scene file's text read into its value, as a load from data/ does first.
void BM_ParseGameWithExtraObjects(benchmark::State& state) {
  const int extra = static_cast<int>(state.range(0));
  const std::string text = GameWithExtraObjects(extra).dump();
  const std::string plainText = GameWithExtraObjects(0).dump();
  auto timed = [](const std::string& t) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(engine::reflect::ParseDataText(t, "scenes/Game.json"));
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  double plain = 1e9;
  for (int i = 0; i < 3; ++i) plain = std::min(plain, timed(plainText));
  double total = 0;
  for (auto _ : state) {
    const double seconds = timed(text);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["us_per_extra_object"] = (total / static_cast<double>(state.iterations()) - plain) / extra * 1e6;
}
BENCHMARK(BM_ParseGameWithExtraObjects)
    ->Arg(20000)
    ->Arg(80000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
