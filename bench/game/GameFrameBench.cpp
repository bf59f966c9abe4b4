// The whole "Game" frame headless: median, 95th percentile and worst over a run
// of frames after the warm-up, and the HUD's share of it (the same frames again
// with the HUD's canvases switched off). The argument is the number of frames;
// BAYSIDE_BENCH_FRAMES replaces it (a smoke run uses a handful).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ChannelTool.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
  double median = 0, p95 = 0, worst = 0;
};

template <class F> Times TimeFrames(engine::Runtime& rt, int frames, F&& beforeEach) {
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    beforeEach(i);
    const auto t0 = Clock::now();
    rt.Step();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  Times t;
  if (ms.empty()) return t;
  t.median = ms[ms.size() / 2];
  t.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  t.worst = ms.back();
  return t;
}

int Frames(const benchmark::State& state) {
  if (const char* f = std::getenv("BAYSIDE_BENCH_FRAMES")) return std::max(1, std::atoi(f));
  return static_cast<int>(state.range(0));
}

// Arg 1: the money changes every frame (the HUD's text re-laid out each time).
void BM_GameFrame(benchmark::State& state) {
  engine::app::Application::SetDataPath(std::getenv("BAYSIDE_DATA") ? std::getenv("BAYSIDE_DATA") : BAYSIDE_DATA_DIR);
  const auto home = std::filesystem::temp_directory_path() / ("bayside-bench-game-" + std::to_string(::getpid()));
  const bool moneyEveryFrame = state.range(1) != 0;
  const int frames = Frames(state);
  Times full, noHud;
  for (auto _ : state) {
    engine::RuntimeOptions options;
    options.prefsPath = (home / "prefs.db").string();
    std::filesystem::create_directories(home);
    engine::Runtime rt(options);
    engine::Input::ReleaseAll();
    if (!engine::SceneManager::LoadNow("Game")) {
      state.SkipWithError("\"Game\" did not load");
      break;
    }
    rt.StepFrames(120);
    auto money = [&](int i) {
      if (moneyEveryFrame) ChannelTool::AddMoney(i % 2 ? 1 : -1);
    };
    full = TimeFrames(rt, frames, money);
    std::vector<engine::ui::Canvas*> canvases;
    engine::World::Get().FindObjectsOfType(canvases);
    for (auto* c : canvases)
      if (c->isRootCanvas()) c->gameObject()->SetActive(false);
    rt.StepFrames(2);
    noHud = TimeFrames(rt, frames, money);
  }
  std::filesystem::remove_all(home);
  state.counters["frames"] = frames;
  state.counters["median_ms"] = full.median;
  state.counters["p95_ms"] = full.p95;
  state.counters["worst_ms"] = full.worst;
  state.counters["hud_share"] = full.median > 0 ? std::max(0.0, 1.0 - noHud.median / full.median) : 0;
}
BENCHMARK(BM_GameFrame)
    ->Args({60, 0})  // the smoke run's size
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->ArgNames({"frames", "money"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
