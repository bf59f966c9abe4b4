// Ten knocked-down bodies blending back into their get-up clip: the get-up
// controllers' blend step alone (run after the animators every frame), and the
// whole frame around it (animators, kinematic bodies, blend), with the heap
// allocations each makes. The blend time is stretched so the bodies stay in
// the blend however long the benchmark runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "combat/HitEntity.h"
#include "core/PoolManager.h"
#include "engine/app/Application.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "hero/RagdollWakeUper.h"
#include "quests/GameEventManager.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr int Bodies = 10;

struct TenRisingBodies {
  std::unique_ptr<engine::Runtime> rt;
  std::vector<RagdollWakeUper*> wakeUpers;
  int parts = 0;

  TenRisingBodies() {
    engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<engine::Runtime>();
    engine::World& w = rt->world();
    w.CreateObject("PoolManager")->AddComponent<PoolManager>();
    w.CreateObject("GameEventManager")->AddComponent<GameEventManager>();
    auto* ground = w.CreateObject("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->size = Vector3(400, 1, 400);
    PoolManager* pool = PoolManager::Instance();
    for (int i = 0; i < Bodies; ++i) {
      const Vector3 at(3.0f * static_cast<float>(i), 0, 0);
      auto* person = w.CreateObject("Person" + std::to_string(i));
      person->transform()->SetPosition(at);
      auto* entity = person->AddComponent<HitEntity>();
      entity->Initialization(true);
      person->SetActive(false);
      engine::SceneObject* ragdoll =
          pool->GetFromPool(engine::Templates::Get("HumanRagdoll"), at, Quaternion(1, 0, 0, 0));
      engine::Transform* hips = ragdoll->transform()->Find("metarig/hips");
      auto* wakeUper = pool->GetFromPool(engine::Templates::Get("RagdollWakeUper"))->GetComponent<RagdollWakeUper>();
      wakeUper->transform()->SetParent(hips, false);
      wakeUper->transform()->SetLocalPosition(Vector3(0));
      wakeUper->BlendTime = 1e6f;
      wakeUper->Init(person, 100, 100, entity->Defence, Faction::Gang);
      // Face up on the ground.
      hips->SetPositionAndRotation(Vector3(at.x, 0.12f, at.z), engine::math::Euler(-90, 0, 0));
      wakeUpers.push_back(wakeUper);
    }
    rt->StepFrames(20);
    for (RagdollWakeUper* u : wakeUpers) u->SetRagdollWakeUpStatus(true);
    // Past the root placement, the switch of the bodies to the animation and
    // the first frames that size the simulation's and the animators' buffers;
    // then until the pool has made up for the bodies taken from it (it refills
    // a few copies at a time in the background).
    rt->StepFrames(120);
    for (int i = 0; i < 20000 && !pool->FillRequests().empty(); ++i) rt->Step(engine::Time::fixedDeltaTime());
    for (const auto& part : wakeUpers.front()->BodyParts())
      if (part.body) ++parts;
  }
  bool AllBlending() const {
    for (RagdollWakeUper* u : wakeUpers)
      if (u->CurrentState != RagdollState::BlendToAnim) return false;
    return true;
  }
};

void BM_TenBodiesBlendStep(benchmark::State& state) {
  TenRisingBodies f;
  if (!f.AllBlending()) {
    state.SkipWithError("the bodies did not start their get-up");
    return;
  }
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    for (RagdollWakeUper* u : f.wakeUpers) u->LateUpdate();
    allocs += bench_support::allocations.load() - before;
    ++frames;
  }
  if (!f.AllBlending()) state.SkipWithError("a blend ended during the run");
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
  state.counters["bodies_per_ragdoll"] = f.parts;
  state.counters["parts_per_ragdoll"] = static_cast<double>(f.wakeUpers.front()->BodyParts().size());
}
BENCHMARK(BM_TenBodiesBlendStep)->Unit(benchmark::kMicrosecond);

void BM_TenBodiesBlendingWholeFrame(benchmark::State& state) {
  TenRisingBodies f;
  if (!f.AllBlending()) {
    state.SkipWithError("the bodies did not start their get-up");
    return;
  }
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    f.rt->Step(engine::Time::fixedDeltaTime());
    allocs += bench_support::allocations.load() - before;
    ++frames;
  }
  if (!f.AllBlending()) state.SkipWithError("a blend ended during the run");
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
}
BENCHMARK(BM_TenBodiesBlendingWholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
