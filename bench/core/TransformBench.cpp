// Reading a transform's world pose costs the same at any depth of the hierarchy:
// a leaf under eight parents against a root, read between writes of the root
// (the way a followed car's children are read after the body moved).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/runtime/Runtime.h"

namespace {

using namespace engine;

struct Chain {
  std::unique_ptr<Runtime> rt = std::make_unique<Runtime>();
  Transform* root = nullptr;
  Transform* leaf = nullptr;
  explicit Chain(int parents) {
    Transform* parent = nullptr;
    for (int i = 0; i <= parents; ++i) {
      auto* t = rt->world().CreateObject("Link", parent)->transform();
      t->SetLocalPosition(Vector3(0.5f, 0.1f, 0));
      t->SetLocalEulerAngles(Vector3(0, 10, 0));
      if (!root) root = t;
      parent = t;
    }
    leaf = parent;
  }
};

void BM_WorldPositionRead(benchmark::State& state) {
  Chain c(static_cast<int>(state.range(0)));
  Vector3 sum(0);
  for (auto _ : state) {
    sum += c.leaf->position();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WorldPositionRead)->Arg(0)->Arg(8)->ArgName("parents");

// Many reads to one write: a frame reads a pose far more often than it moves it.
void BM_WorldPositionReadAfterRootMove(benchmark::State& state) {
  Chain c(static_cast<int>(state.range(0)));
  Vector3 sum(0);
  float x = 0;
  for (auto _ : state) {
    c.root->SetLocalPosition(Vector3(x += 0.001f, 0, 0));
    for (int i = 0; i < 16; ++i) sum += c.leaf->position();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WorldPositionReadAfterRootMove)->Arg(0)->Arg(8)->ArgName("parents");

void BM_WorldMatrixRead(benchmark::State& state) {
  Chain c(static_cast<int>(state.range(0)));
  float sum = 0;
  for (auto _ : state) {
    sum += c.leaf->localToWorldMatrix()[3][0];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WorldMatrixRead)->Arg(0)->Arg(8)->ArgName("parents");

}  // namespace
