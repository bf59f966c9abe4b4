// Loading "Game" headless: the synchronous load as a whole, and the background
// load frame by frame, where the slowest frame is what a loading screen shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "engine/app/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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

}  // namespace

BENCHMARK_MAIN();
