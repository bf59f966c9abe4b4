// One fixed step of a busy street: 300 bodies, 100 of them cars on four wheels,
// and 200 ray queries, as the game's traffic and NPC sensors make them.
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "engine/app/Application.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace {

using namespace engine;

struct Street {
  std::unique_ptr<Runtime> rt;
  std::vector<Rigidbody*> cars;

  Street() {
    app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<Runtime>();
    auto* ground = rt->world().CreateObject("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vector3(600, 1, 600);
    for (int i = 0; i < 200; ++i) {
      auto* o = rt->world().CreateObject("Prop");
      o->transform()->SetPosition(Vector3(-200 + (i % 20) * 20.0f, 0.5f, -100 + (i / 20) * 20.0f));
      o->AddComponent<BoxCollider>();
      o->AddComponent<Rigidbody>()->mass = 20;
    }
    for (int i = 0; i < 100; ++i) {
      auto* o = rt->world().CreateObject("Car");
      o->transform()->SetPosition(Vector3(-200 + (i % 10) * 40.0f, 1.0f, 100 + (i / 10) * 15.0f));
      o->AddComponent<BoxCollider>()->size = Vector3(2, 0.6f, 4);
      auto* rb = o->AddComponent<Rigidbody>();
      rb->mass = 1500;
      rb->SetCenterOfMass(Vector3(0, -0.3f, 0));
      for (int w = 0; w < 4; ++w) {
        auto* wo = rt->world().CreateObject("Wheel", o->transform());
        wo->transform()->SetLocalPosition(Vector3(w & 1 ? 0.9f : -0.9f, -0.2f, w & 2 ? -1.4f : 1.4f));
        auto* wc = wo->AddComponent<WheelCollider>();
        wc->radius = 0.4f;
        wc->motorTorque = w & 2 ? 300.0f : 0.0f;
        wc->steerAngle = w & 2 ? 0.0f : 10.0f;
      }
      cars.push_back(rb);
    }
    // One frame of one fixed step each: the frame is the step.
    for (int i = 0; i < 100; ++i) rt->Step(Time::fixedDeltaTime());
  }
};

void BM_FixedStepOfABusyStreet(benchmark::State& state) {
  Street s;
  std::vector<RaycastHit> hits;
  hits.reserve(64);
  RaycastHit hit;
  std::uint64_t allocs = 0, steps = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    for (int q = 0; q < 200; ++q) {
      const Vector3 from(-200 + (q % 20) * 20.0f, 1.5f, -110 + (q / 20) * 25.0f);
      benchmark::DoNotOptimize(Physics::Raycast(from, Vector3(0.3f, -0.2f, 1), hit, 30));
    }
    s.rt->Step(Time::fixedDeltaTime());
    allocs += bench_support::allocations.load() - before;
    ++steps;
  }
  state.counters["allocations_per_step"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(steps));
}
BENCHMARK(BM_FixedStepOfABusyStreet)->Unit(benchmark::kMillisecond);

}  // namespace
