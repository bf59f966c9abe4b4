// The foundation's budgets on one core: a pool take plus return, one frame's
// hook dispatch over 10,000 behaviours (with the heap allocations it makes in
// the steady state), 200 pooled point sounds a second, and the peak memory of
// loading and running the sandbox scene.
#include "core/IInitable.h"
#include "core/PointSoundManager.h"
#include "core/PoolManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

// Every heap allocation of the program is counted here. GCC cannot see that
// these replace the standard forms and warns that free() does not match new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::size_t allocations = 0;
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  ++allocations;
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace core_bench {

class Crate : public engine::Behaviour, public IInitable {
 public:
  int uses = 0;
  void Init() override { ++uses; }
  void DeInit() override {}
};

// A behaviour with every per-frame hook, doing the least possible work.
class Ticking : public engine::Behaviour {
 public:
  int fixed = 0, updates = 0, late = 0;
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++updates; }
  void LateUpdate() override { ++late; }
};

}  // namespace core_bench

ENGINE_REFLECT_AS(core_bench::Crate, engine::Behaviour, "BenchCrate") {}
ENGINE_REFLECT_AS(core_bench::Ticking, engine::Behaviour, "BenchTicking") {}

namespace {

long ReadStatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

// Peak memory of loading the sandbox scene and running it for 10 s of frames.
// Runs first, with the peak reset, so that no other bench's objects count.
void BM_SandboxPeakMemory(benchmark::State& state) {
  std::ofstream("/proc/self/clear_refs") << "5";
  long peakKb = 0;
  std::size_t objects = 0;
  for (auto _ : state) {
    engine::Runtime rt;
    engine::SceneManager::LoadNow("Sandbox");
    rt.StepFrames(600);
    objects = rt.world().objectCount();
    peakKb = ReadStatusKb("VmHWM");
  }
  state.counters["VmHWM_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_SandboxPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PoolTakeAndReturn(benchmark::State& state) {
  engine::Runtime rt;
  auto* pool = rt.world().CreateObject("PoolManager")->AddComponent<PoolManager>();
  engine::SceneObject* crate = engine::Templates::Register(
      "BenchCrate", engine::Json::parse(R"({ "name": "BenchCrate", "components": [ { "type": "BenchCrate" } ],
                                             "children": [ { "name": "Lid" } ] })"));
  const engine::Vector3 at(3, 0, 4);
  const engine::Quaternion rot(1, 0, 0, 0);
  pool->ReturnToPool(pool->GetFromPool(crate, at, rot));  // the pool exists from here on
  const std::size_t before = allocations;
  for (auto _ : state) {
    engine::SceneObject* o = pool->GetFromPool(crate, at, rot);
    benchmark::DoNotOptimize(o);
    pool->ReturnToPool(o);
  }
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolTakeAndReturn);

// One frame (physics steps included) over 10,000 live behaviours.
void BM_FrameHookDispatch10k(benchmark::State& state) {
  engine::Runtime rt;
  std::vector<core_bench::Ticking*> all;
  for (int i = 0; i < 10000; ++i) all.push_back(rt.world().CreateObject("Ticker")->AddComponent<core_bench::Ticking>());
  rt.StepFrames(120);  // starts done, buffers at their working size
  const int updatesBefore = all.back()->updates;
  const std::size_t before = allocations;
  for (auto _ : state) rt.Step();
  const std::size_t allocated = allocations - before;
  if (all.front()->updates != all.back()->updates || all.back()->updates - updatesBefore != state.iterations())
    state.SkipWithError("not every behaviour was updated once per frame");
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameHookDispatch10k)->Unit(benchmark::kMillisecond);


// The hook passes alone (physics step, updates, late updates), without the
// facilities' own frame work.
void BM_HookPasses10k(benchmark::State& state) {
  engine::Runtime rt;
  std::vector<core_bench::Ticking*> all;
  for (int i = 0; i < 10000; ++i) all.push_back(rt.world().CreateObject("Ticker")->AddComponent<core_bench::Ticking>());
  rt.StepFrames(120);
  engine::World& w = rt.world();
  const std::size_t before = allocations;
  for (auto _ : state) {
    w.RunFixedUpdates();
    w.RunStarts();
    w.RunUpdates();
    w.RunLateUpdates();
  }
  const std::size_t allocated = allocations - before;
  if (all.front()->late != all.back()->late) state.SkipWithError("not every behaviour was reached");
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HookPasses10k)->Unit(benchmark::kMillisecond);

// One second of play with 200 one-shot sounds spread over its frames: each is
// taken from the pool, played and handed back when its clip ends. The steady
// state reuses the pooled sources and the manager's list of playing ones.
void BM_PointSounds200PerSecond(benchmark::State& state) {
  using Game::GlobalComponent::PointSoundManager;
  using Game::GlobalComponent::TypeOfSound;
  engine::Runtime rt;
  rt.world().CreateObject("PoolManager")->AddComponent<PoolManager>();
  engine::SceneObject* o = rt.world().CreateObject("PointSoundManager");
  o->SetActive(false);
  auto* sounds = o->AddComponent<PointSoundManager>();
  sounds->pointSound.Reset(engine::Templates::Get("PointSound"));
  for (int i = 0; i < 3; ++i) {
    PointSoundManager::AudioClipConfig c;
    c.name = "Hit" + std::to_string(i);
    c.clip = engine::AudioClip::Create(c.name, 1, 22050, std::vector<float>(22050 * 2 / 5, 0.1f));
    c.type = TypeOfSound::hit;
    sounds->AudioClips.push_back(c);
  }
  o->SetActive(true);
  const engine::Vector3 at(5, 1, 5);
  int played = 0;
  auto second = [&] {
    for (int frame = 0; frame < 60; ++frame) {
      // 200 a second: 3 or 4 a frame.
      const int due = (frame + 1) * 200 / 60 - frame * 200 / 60;
      for (int k = 0; k < due; ++k, ++played) sounds->PlaySoundAtPoint(at, TypeOfSound::hit);
      rt.Step();
    }
  };
  // The pool refills one source per 0.6 s after each time it ran dry, so it
  // takes a few seconds of play to reach its working size.
  for (int warm = 0; warm < 15; ++warm) second();
  const std::size_t before = allocations;
  for (auto _ : state) second();
  state.counters["allocs_per_second"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
  state.counters["sources_out"] = sounds->PlayingCount();
  state.counters["sounds"] = played;
}
BENCHMARK(BM_PointSounds200PerSecond)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
