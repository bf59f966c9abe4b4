// A kilometre of city blocks: baking its navigation mesh, loading it from the
// cache, and path queries from one side to the other.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/app/Application.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"

namespace {

using namespace engine;

// 1 km square ground with 10 x 10 blocks of 80 m and 20 m streets between them.
struct City {
  std::unique_ptr<Runtime> rt;
  std::vector<NavMeshBuildSource> sources;
  NavMeshBuildSettings settings;

  City() {
    app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<Runtime>();
    auto* ground = rt->world().CreateObject("Ground");
    // The ground box is 1 m thick, so a centre at y = -0.5 puts its top face at y = 0, and
    // centring it at 500 makes it span 0 to 1000 on x and z.
    ground->transform()->SetPosition(Vector3(500, -0.5f, 500));
    ground->AddComponent<BoxCollider>()->size = Vector3(1000, 1, 1000);
    for (int z = 0; z < 10; ++z)
      for (int x = 0; x < 10; ++x) {
        auto* b = rt->world().CreateObject("Block");
        // Block x covers x*100 + 10 to x*100 + 90: block 0 spans 10 to 90 and block 1 spans 110 to
        // 190, which leaves the street at 90 to 110 and a 10 m strip along the outer edge.
        b->transform()->SetPosition(Vector3(x * 100.0f + 50, 10, z * 100.0f + 50));
        b->AddComponent<BoxCollider>()->size = Vector3(80, 20, 80);
      }
    settings = NavMesh::DefaultSettings();
    // Sources are gathered once here, so the benchmarks that pass them to Build don't time the
    // collection.
    NavMesh::CollectSources(settings.layerMask, sources);
  }
};

void BM_BakeCityKilometre(benchmark::State& state) {
  City c;
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(c.sources, c.settings));
}
BENCHMARK(BM_BakeCityKilometre)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadCityKilometreFromCache(benchmark::State& state) {
  City c;
  const std::string dir = std::string(BAYSIDE_BINARY_DIR) + "/bench-nav-cache";
  std::filesystem::remove_all(dir);
  // With the directory emptied first, this untimed bake has to fill it; the timed builds then use
  // the same sources, settings and directory.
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
    // k cycles through 0, 100, ... 800, so both ends stay on open ground. At k = 100 the path runs
    // from (5, 105) to (995, 895), each in the edge strip at the mouth of a street.
    const float k = static_cast<float>(i++ % 9) * 100;
    NavMesh::CalculatePath(Vector3(5, 0, 5 + k), Vector3(995, 0, 995 - k), NavMesh::AllAreas, path);
    benchmark::DoNotOptimize(path.corners.data());
  }
  if (path.status != NavMeshPathStatus::PathComplete) state.SkipWithError("no complete path");
}
BENCHMARK(BM_PathAcrossTheKilometre)->Unit(benchmark::kMicrosecond);

}  // namespace
