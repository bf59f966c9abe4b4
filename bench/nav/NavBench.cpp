// A kilometre of city blocks: baking its navigation mesh on one and on four
// threads, loading it from the cache, path queries from one side to the other,
// and a crowd of 200 walkers on its streets, alone and with a carving box
// moving among them. The crowd figures are the navigation service's own frame.
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourAlloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/common/AllocationCounter.h"
#include "engine/app/Application.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"

namespace {
using bench_support::allocations;
void* DetourAlloc(size_t n, dtAllocHint) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
}  // namespace

namespace {

using namespace engine;

// 1 km square ground with 10 x 10 blocks of 80 m and 20 m streets between them.
struct City {
  std::unique_ptr<Runtime> rt;
  std::vector<NavMeshBuildSource> sources;
  NavMeshBuildSettings settings;

  City() {
    dtAllocSetCustom(DetourAlloc, std::free);
    app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<Runtime>();
    auto* ground = rt->world().CreateObject("Ground");
    ground->transform()->SetPosition(Vector3(500, -0.5f, 500));
    ground->AddComponent<BoxCollider>()->size = Vector3(1000, 1, 1000);
    for (int z = 0; z < 10; ++z)
      for (int x = 0; x < 10; ++x) {
        auto* b = rt->world().CreateObject("Block");
        b->transform()->SetPosition(Vector3(x * 100.0f + 50, 10, z * 100.0f + 50));
        b->AddComponent<BoxCollider>()->size = Vector3(80, 20, 80);
      }
    settings = NavMesh::DefaultSettings();
    NavMesh::CollectSources(settings.layerMask, sources);
  }
};

void BM_BakeCityKilometre(benchmark::State& state) {
  City c;
  c.settings.bakeThreads = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(c.sources, c.settings));
}
BENCHMARK(BM_BakeCityKilometre)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadCityKilometreFromCache(benchmark::State& state) {
  City c;
  const std::string dir = std::string(BAYSIDE_BINARY_DIR) + "/bench-nav-cache";
  std::filesystem::remove_all(dir);
  NavMesh::Build(c.sources, c.settings, dir);
  for (auto _ : state) {
    NavMesh::Build(c.sources, c.settings, dir);
    if (!NavMesh::loadedFromCache()) state.SkipWithError("not loaded from the cache");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadCityKilometreFromCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PathAcrossTheKilometre(benchmark::State& state) {
  City c;
  NavMesh::Build(c.sources, c.settings);
  NavMeshPath path;
  int i = 0;
  for (auto _ : state) {
    const float k = static_cast<float>(i++ % 9) * 100;
    NavMesh::CalculatePath(Vector3(5, 0, 5 + k), Vector3(995, 0, 995 - k), NavMesh::AllAreas, path);
    benchmark::DoNotOptimize(path.corners.data());
  }
  if (path.status != NavMeshPathStatus::PathComplete) state.SkipWithError("no complete path");
}
BENCHMARK(BM_PathAcrossTheKilometre)->Unit(benchmark::kMicrosecond);

// A point on one of the streets, within a few blocks of the centre so walkers meet.
Vector3 StreetPoint(engine::Random& r) {
  const float along = r.Range(250.0f, 750.0f);
  const float street = static_cast<float>(r.Range(3, 8)) * 100 + r.Range(-8.0f, 8.0f);
  return r.Range(0, 2) == 0 ? Vector3(street, 0, along) : Vector3(along, 0, street);
}

struct Crowd : City {
  std::vector<NavMeshAgent*> agents;
  engine::Random random{7};
  nav::detail::NavWorld* nav = nullptr;
  SceneObject* crate = nullptr;

  explicit Crowd(int count) {
    nav = nav::detail::NavWorld::Current();
    // Room for the largest crowd, the same for every size.
    nav->crowdSettings.maxAgents = std::max(nav->crowdSettings.maxAgents, 1024);
    NavMesh::Build(sources, settings);
    for (int i = 0; i < count; ++i) {
      auto* o = rt->world().CreateObject("Walker");
      o->transform()->SetPosition(StreetPoint(random));
      agents.push_back(o->AddComponent<NavMeshAgent>());
      agents.back()->SetDestination(StreetPoint(random));
    }
    rt->StepFrames(30);  // into the crowd, paths planned, buffers grown
  }
  // Arrivals set off again, as a street's walkers do: part of the frame's work.
  void Frame() {
    nav->OnPhase(Phase::AfterUpdate);
    for (NavMeshAgent* a : agents)
      if (a->hasPath() && a->remainingDistance() < 1) a->SetDestination(StreetPoint(random));
  }
};

void BM_CrowdOf200OnTheKilometre(benchmark::State& state) {
  Crowd c(200);
  const std::uint64_t before = allocations.load();
  for (auto _ : state) c.Frame();
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrowdOf200OnTheKilometre)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The same streets with ever more walkers on them: the frame should cost in
// proportion to the walkers. "avoiding" is the share of walkers that had
// someone near enough to plan around.
void BM_CrowdSeries(benchmark::State& state) {
  const int walkers = static_cast<int>(state.range(0));
  Crowd c(walkers);
  int planning = 0;
  for (auto _ : state) {
    c.Frame();
    for (NavMeshAgent* a : c.agents) planning += a->state().plansAround;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["avoiding"] = static_cast<double>(planning) / frames / walkers;
}
BENCHMARK(BM_CrowdSeries)
    ->ArgName("walkers")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

// Pushed down a street at a walking pace: with carveOnlyStationary off it is
// carved again every tenth of a metre, the worst case a moving box can make.
void MovingCarvingBox(benchmark::State& state, int walkers) {
  Crowd c(walkers);
  c.crate = c.rt->world().CreateObject("Crate");
  c.crate->transform()->SetPosition(Vector3(500, 1, 300));
  auto* obstacle = c.crate->AddComponent<NavMeshObstacle>();
  obstacle->size = Vector3(2, 2, 4);
  obstacle->carveOnlyStationary = false;
  c.rt->StepFrames(2);
  int frame = 0, replans = 0;
  for (NavMeshAgent* a : c.agents) replans -= a->state().plans;
  const std::uint64_t before = allocations.load();
  for (auto _ : state) {
    c.crate->transform()->SetPosition(Vector3(500, 1, 300 + static_cast<float>(++frame) * 0.025f));
    c.Frame();
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
  for (NavMeshAgent* a : c.agents) replans += a->state().plans;
  state.counters["plans/frame"] = static_cast<double>(replans) / static_cast<double>(state.iterations());
}

void BM_CrowdOf200WithAMovingCarvingBox(benchmark::State& state) { MovingCarvingBox(state, 200); }
BENCHMARK(BM_CrowdOf200WithAMovingCarvingBox)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The carving alone, without walkers: what the box costs the mesh.
void BM_MovingCarvingBoxAlone(benchmark::State& state) { MovingCarvingBox(state, 0); }
BENCHMARK(BM_MovingCarvingBoxAlone)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
