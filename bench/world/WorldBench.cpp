// The city: its layout, the builder and the colliders' first step on a scene
// of their own, the whole "Game" load; the sector grid's refresh with and
// without a sector change, with 20 stash-managed props in every sector.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/common/AllocationCounter.h"
#include "engine/app/Application.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "world/CityBuilder.h"
#include "world/PseudoDynamicObject.h"
#include "world/SectorManager.h"
#include "world/StashManager.h"
#include "world/layout/CityDescription.h"
#include "world/layout/CityLayout.h"

namespace {

using Clock = std::chrono::steady_clock;
double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_CityLayout(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  engine::Runtime rt;
  const city::CityDescription& d = city::CityDescription::Shipped();
  for (auto _ : state) benchmark::DoNotOptimize(city::BuildLayout(d));
}
BENCHMARK(BM_CityLayout)->Unit(benchmark::kMillisecond);

// The builder on a scene of its own, then the first physics step, which makes its colliders.
void BM_CityBuildAndColliders(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  double build = 0, colliders = 0;
  for (auto _ : state) {
    engine::Runtime rt;
    engine::SceneManager::RegisterScene("Bare", engine::Json::parse(R"({ "objects": [] })"));
    engine::Scene* scene = engine::SceneManager::LoadNow("Bare");
    const auto t0 = Clock::now();
    auto step = city::StartBuild(*scene, city::CityDescription::Shipped());
    while (!step(engine::LoadBudget::Unlimited())) {
    }
    const auto t1 = Clock::now();
    rt.Step();
    const auto t2 = Clock::now();
    build += Millis(t1 - t0);
    colliders += Millis(t2 - t1);
  }
  state.counters["builder_ms"] = build / state.iterations();
  state.counters["first_step_ms"] = colliders / state.iterations();
}
BENCHMARK(BM_CityBuildAndColliders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GameLoad(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  for (auto _ : state) {
    engine::Runtime rt;
    benchmark::DoNotOptimize(engine::SceneManager::LoadNow("Game"));
    rt.Step();
  }
}
BENCHMARK(BM_GameLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

// A grid at the origin, a camera, and 20 managed props in every one of its 100 sectors.
struct Streamed {
  engine::Runtime rt;
  engine::SceneObject* viewer = nullptr;
  SectorManager* grid = nullptr;
  Streamed() {
    viewer = rt.world().CreateObject("Viewer");
    viewer->SetTag("MainCamera");
    viewer->AddComponent<engine::Camera>();
    viewer->transform()->SetPosition(engine::Vector3(50, 0, 50));
    grid = rt.world().CreateObject("SectorManager")->AddComponent<SectorManager>();
    engine::SceneObject* root = rt.world().CreateObject("City");
    for (int s = 0; s < 100; ++s)
      for (int i = 0; i < 20; ++i) {
        engine::SceneObject* o = rt.world().CreateObject("Prop", root->transform());
        o->transform()->SetPosition(grid->GetSectorCenter(s) + engine::Vector3(i * 2.f - 20, 0.5f, 0));
        o->AddComponent<engine::BoxCollider>();
        o->AddComponent<PseudoDynamicObject>();
      }
    engine::SceneObject* holder = rt.world().CreateObject("Stash");
    holder->SetActive(false);
    auto* stash = holder->AddComponent<StashManager>();
    stash->RootCity.Reset(root);
    stash->UpdateObjects();
    holder->SetActive(true);
    rt.Step();
  }
};

// Walking over the border of sector 55 and 56 and back: each refresh swaps three sectors in and three out.
void BM_SectorChange(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  Streamed w;
  bool east = false;
  for (int i = 0; i < 4; ++i) {  // the scratch lists and the engine's lists reach their size
    east = !east;
    w.viewer->transform()->SetPosition(engine::Vector3(east ? 100.5f : 99.5f, 0, 50));
    w.grid->SectorStatusUpdate();
  }
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    east = !east;
    w.viewer->transform()->SetPosition(engine::Vector3(east ? 100.5f : 99.5f, 0, 50));
    const std::uint64_t before = bench_support::allocations.load();
    w.grid->SectorStatusUpdate();
    allocs += bench_support::allocations.load() - before;
  }
  state.counters["allocations_per_change"] = static_cast<double>(allocs) / state.iterations();
}
BENCHMARK(BM_SectorChange)->Unit(benchmark::kMicrosecond);

void BM_SectorRefreshWithoutChange(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  Streamed w;
  w.grid->SectorStatusUpdate();
  std::uint64_t allocs = 0;
  float x = 40;
  for (auto _ : state) {
    x = x > 60 ? 40 : x + 0.01f;
    w.viewer->transform()->SetPosition(engine::Vector3(x, 0, 50));
    const std::uint64_t before = bench_support::allocations.load();
    w.grid->SectorStatusUpdate();
    allocs += bench_support::allocations.load() - before;
  }
  state.counters["allocations_per_refresh"] = static_cast<double>(allocs) / state.iterations();
}
BENCHMARK(BM_SectorRefreshWithoutChange)->Unit(benchmark::kNanosecond);

}  // namespace
