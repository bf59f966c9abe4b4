// The navigation a city scene asks for at its start: a square kilometre at the
// city's density (10 x 10 sectors of 100 m, each with its streets and about
// twenty buildings, on one ground plane), every agent type of the data baked
// on four threads, and the same meshes loaded from the scene's cache.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"

namespace {

using namespace engine;

// User and system time of the whole process so far.
double ProcessSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

struct City {
  std::unique_ptr<Runtime> rt;
  int boxes = 0;

  City(int sectors, int threads) {
    app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    app::Application::SetPersistentDataPath(std::string(BAYSIDE_BINARY_DIR) + "/bench-nav-city-home");
    rt = std::make_unique<Runtime>();
    for (auto& type : nav::detail::NavWorld::Current()->agentTypes) type.bakeThreads = threads;
    Random random(11);
    const float side = static_cast<float>(sectors) * 100;
    Box(Vector3(side / 2, -0.5f, side / 2), Vector3(side, 1, side));
    for (int sz = 0; sz < sectors; ++sz)
      for (int sx = 0; sx < sectors; ++sx) {
        const float x0 = static_cast<float>(sx) * 100, z0 = static_cast<float>(sz) * 100;
        // A street along the sector's south and west sides, kerbs a hand high.
        Box(Vector3(x0 + 50, 0.1f, z0 + 6), Vector3(100, 0.2f, 12));
        Box(Vector3(x0 + 6, 0.1f, z0 + 50), Vector3(12, 0.2f, 100));
        // The block: four rows of five buildings of any size that fits.
        for (int i = 0; i < 20; ++i) {
          const float cx = x0 + 22 + static_cast<float>(i % 5) * 16, cz = z0 + 22 + static_cast<float>(i / 5) * 20;
          const Vector3 size(random.Range(8.0f, 14.0f), random.Range(6.0f, 40.0f), random.Range(8.0f, 17.0f));
          Box(Vector3(cx, size.y / 2, cz), size);
        }
      }
  }
  void Box(const Vector3& at, const Vector3& size) {
    auto* o = rt->world().CreateObject("Box");
    o->transform()->SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    ++boxes;
  }
};

// The argument is the city's side in sectors: 10 is the square kilometre.
void BM_CityBake(benchmark::State& state) {
  City c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const double before = ProcessSeconds();
  for (auto _ : state)
    if (!NavMesh::BuildAllFromScene()) state.SkipWithError("the bake failed");
  state.counters["boxes"] = c.boxes;
  // The processor time of every thread together: on a busy machine the
  // threads wait for cores, and this over the threads is what free cores take.
  state.counters["cpu_s/bake"] = (ProcessSeconds() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CityBake)
    ->ArgNames({"sectors", "threads"})
    ->Args({2, 4})
    ->Args({10, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_CityCacheLoad(benchmark::State& state) {
  City c(static_cast<int>(state.range(0)), 4);
  const std::string dir = NavMesh::CacheFolderFor("BenchCity");
  std::filesystem::remove_all(dir);
  NavMesh::BuildAllFromScene(dir);
  std::uintmax_t bytes = 0;
  for (auto& f : std::filesystem::directory_iterator(dir)) bytes += f.file_size();
  for (auto _ : state) {
    NavMesh::BuildAllFromScene(dir);
    if (!NavMesh::loadedFromCache()) state.SkipWithError("not loaded from the cache");
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CityCacheLoad)->ArgName("sectors")->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
