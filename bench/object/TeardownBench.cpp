// Tearing down a scene of many objects: a city sector's worth of roots, each with
// a few children and behaviours, unloaded at once (leaving "Game" for "Menu").
#include <benchmark/benchmark.h>

#include "engine/object/Behaviour.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"

namespace {

struct Prop : engine::Behaviour {
  int updates = 0;
  void Update() override { ++updates; }
};

void BM_UnloadScene(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  engine::Runtime rt;
  engine::World& w = rt.world();
  for (auto _ : state) {
    state.PauseTiming();
    engine::Scene* s = w.CreateScene("Big");
    s->isLoaded = true;
    w.SetActiveScene(s);
    for (int i = 0; i < objects / 4; ++i) {
      engine::SceneObject* r = w.CreateObject("Root");
      r->AddComponent<Prop>();
      for (int k = 0; k < 3; ++k) w.CreateObject("Part", r->transform())->AddComponent<Prop>();
    }
    rt.Step();
    state.ResumeTiming();
    w.RemoveScene(s);
  }
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_UnloadScene)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Destroying half the children of one parent in one frame (a pool's objects returned).
void BM_DestroyManyChildren(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Runtime rt;
  engine::World& w = rt.world();
  for (auto _ : state) {
    state.PauseTiming();
    engine::SceneObject* parent = w.CreateObject("Parent");
    std::vector<engine::SceneObject*> kids;
    for (int i = 0; i < n; ++i) kids.push_back(w.CreateObject("Kid", parent->transform()));
    for (auto* k : kids) k->AddComponent<Prop>();
    rt.Step();
    for (auto* k : kids) engine::Destroy(k);
    state.ResumeTiming();
    w.FlushDestroyed();
    state.PauseTiming();
    w.DestroyImmediate(parent);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyManyChildren)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
