// The arena's attack queue under a crowd: 1,000 attacks waiting, 100 of them
// due each frame. Each frame carries out the due ones and the enemies queue as
// many again, ten frames ahead, so the queue stays as full.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "combat/AttackSystem/AttackManager.h"
#include "engine/runtime/Runtime.h"

namespace {

using namespace Qelvar::AttaskSystem;

constexpr int Pending = 1000, DuePerFrame = 100;
constexpr double Frame = 1.0 / 60.0;

class Target : public IAttackReceiver {
 public:
  int hits = 0;
  bool CanBeAttaked(IAttackSource*) override { return true; }
  ProtectorList Protectors() const override { return {}; }
  AttackResult ProcessDamage(Attack&) override {
    ++hits;
    return AttackResult::Damage;
  }
};

class Enemy : public IAttackSource {
 public:
  int reports = 0;
  bool CanAttack(IAttackReceiver*) override { return true; }
  float Damage() override { return 10; }
  void Modifiers(ModifierList& out) override { out.clear(); }
  void ResultHandler(Attack&, AttackResult) override { ++reports; }
};

// The attacks due by the frame `frame`: spread over the frame before it, so
// they are 100 distinct times.
void Queue(AttackManager* m, Target& target, Enemy& enemy, std::int64_t frame) {
  for (int i = 0; i < DuePerFrame; ++i)
    m->Create(&target, &enemy, Frame * static_cast<double>(frame) - Frame * i / DuePerFrame);
}

void BM_AttackQueueStep(benchmark::State& state) {
  engine::Runtime rt;
  AttackManager* m = AttackManager::Instance();
  Target target;
  Enemy enemy;
  std::int64_t frame = 0;
  for (int f = 0; f < Pending / DuePerFrame; ++f) Queue(m, target, enemy, f);
  // Warm: the kept buffers and the spare attacks reach their size.
  for (int f = 0; f < 200; ++f) {
    m->Step(Frame * static_cast<double>(frame), static_cast<float>(Frame));
    Queue(m, target, enemy, frame + Pending / DuePerFrame);
    ++frame;
  }
  std::uint64_t allocs = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    m->Step(Frame * static_cast<double>(frame), static_cast<float>(Frame));
    allocs += bench_support::allocations.load() - before;
    state.PauseTiming();
    Queue(m, target, enemy, frame + Pending / DuePerFrame);
    ++frame;
    ++frames;
    state.ResumeTiming();
  }
  if (m->PendingCount() != Pending) state.SkipWithError("the queue did not stay at 1,000");
  state.counters["pending"] = m->PendingCount();
  state.counters["allocations_per_step"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
}
BENCHMARK(BM_AttackQueueStep)->Unit(benchmark::kMicrosecond);

// The same frames with the queueing counted: a hundred new attacks a frame.
void BM_AttackQueueFrameWithNewAttacks(benchmark::State& state) {
  engine::Runtime rt;
  AttackManager* m = AttackManager::Instance();
  m->AutoClearTime = 1;  // the history is emptied every second, so spare attacks come back
  Target target;
  Enemy enemy;
  std::int64_t frame = 0;
  for (int f = 0; f < Pending / DuePerFrame; ++f) Queue(m, target, enemy, f);
  for (int f = 0; f < 200; ++f) {
    m->Step(Frame * static_cast<double>(frame), static_cast<float>(Frame));
    Queue(m, target, enemy, frame + Pending / DuePerFrame);
    ++frame;
  }
  std::uint64_t allocs = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    m->Step(Frame * static_cast<double>(frame), static_cast<float>(Frame));
    Queue(m, target, enemy, frame + Pending / DuePerFrame);
    allocs += bench_support::allocations.load() - before;
    ++frame;
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
}
BENCHMARK(BM_AttackQueueFrameWithNewAttacks)->Unit(benchmark::kMicrosecond);

}  // namespace
