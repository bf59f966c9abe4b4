// A city block's cars: 100 parked pooled cars and 10 driven ones, each driven
// car running at a wall and backing off again (controller, wheels and collision
// damage all at work), stepped one physics step at a time; and taking a car from
// the pool with its controller and handing both back.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "combat/HitEntity.h"
#include "core/PoolManager.h"
#include "engine/app/Application.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "player/FactionsManager.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"
#include "quests/GameEventManager.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleStatus.h"

namespace {

using engine::Vector3;

constexpr int ParkedCount = 100, DrivenCount = 10;

class Driver : public HitEntity, public PlayerCharacter {
 public:
  StatsManager stats;
  void AddHealth(float amount) override { Health.Change(amount); }
  StatsManager& Stats() override { return stats; }
  void UpdateStats() override {}
};

struct Block {
  std::unique_ptr<engine::Runtime> rt;
  Driver* driver = nullptr;
  std::vector<DrivableCar*> driven;

  Block() {
    engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<engine::Runtime>();
    engine::CrossPlatformInput::Reset();
    engine::CrossPlatformInput::RegisterAxis("Vertical");
    engine::CrossPlatformInput::RegisterAxis("Horizontal");
    engine::World& w = rt->world();
    w.CreateObject("PoolManager")->AddComponent<PoolManager>();
    w.CreateObject("GameEventManager")->AddComponent<GameEventManager>();
    w.CreateObject("FactionsManager")->AddComponent<FactionsManager>();
    auto* facade = w.CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
    auto* road = w.CreateObject("Road");
    road->SetLayer(std::string_view("Terrain"));
    road->transform()->SetPosition(Vector3(0, -0.5f, 0));
    road->AddComponent<engine::BoxCollider>()->size = Vector3(1000, 1, 1000);
    auto* d = w.CreateObject("Driver");
    driver = d->AddComponent<Driver>();
    driver->Faction = Faction::Player;
    driver->Initialization(true);
    facade->SetPlayer(driver, driver);

    // The game's rig, so the controllers switch a real camera.
    engine::Instantiate(engine::Templates::Get("GameCamera"));
    const engine::SceneObject* car = engine::Templates::Get("Car");
    // Every pool made at its working size up front, as a scene's spawners do.
    PoolManager::Instance()->InitPoolingPrefab(car, ParkedCount + DrivenCount + 2);
    const auto* drivable = car->GetComponent<DrivableCar>();
    PoolManager::Instance()->InitPoolingPrefab(drivable->VehicleControllerPrefab.Get(), DrivenCount + 2);
    PoolManager::Instance()->InitPoolingPrefab(drivable->VehicleSpecificPrefab.Get(), DrivenCount + 2);
    for (int i = 0; i < ParkedCount; ++i) {
      engine::SceneObject* o = PoolManager::Instance()->GetFromPool(
          car, Vector3(-200 + (i % 20) * 6.0f, 0, 100 + (i / 20) * 8.0f), engine::Quaternion(1, 0, 0, 0));
      o->GetComponent<DrivableCar>()->GetVehicleStatus()->Immortal = true;
    }
    for (int i = 0; i < DrivenCount; ++i) {
      const Vector3 start(-200 + i * 40.0f, 0, -100);
      // A wall across each lane, 22 m ahead.
      auto* wall = w.CreateObject("Wall");
      wall->SetLayer(std::string_view("SimpleStaticObject"));
      wall->transform()->SetPosition(start + Vector3(0, 1, 22));
      wall->AddComponent<engine::BoxCollider>()->size = Vector3(6, 2, 0.5f);
      engine::SceneObject* o = PoolManager::Instance()->GetFromPool(car, start, engine::Quaternion(1, 0, 0, 0));
      auto* c = o->GetComponent<DrivableCar>();
      c->GetVehicleStatus()->Immortal = true;
      driven.push_back(c);
    }
    rt->StepSeconds(0.5f);
    for (DrivableCar* c : driven) c->Drive(driver);
    engine::CrossPlatformInput::SetAxis("Horizontal", 0);
    for (int i = 0; i < 800; ++i) Step(i);
  }
  // The drivers run at the wall for 5 s and back off for 3 s, over and over.
  void Step(std::int64_t i) {
    engine::CrossPlatformInput::SetAxis("Vertical", i % 400 < 250 ? 1.0f : -1.0f);
    rt->Step(0.02f);
  }
};

void BM_HundredParkedAndTenDrivenCarsOnePhysicsStep(benchmark::State& state) {
  Block block;
  const std::uint64_t before = bench_support::allocations.load();
  std::int64_t steps = 0;
  std::int64_t stepsWithAllocations = 0;
  for (auto _ : state) {
    const std::uint64_t at = bench_support::allocations.load();
    block.Step(steps);
    if (bench_support::allocations.load() != at) ++stepsWithAllocations;
    ++steps;
  }
  state.counters["steps_with_allocations"] = static_cast<double>(stepsWithAllocations);
  const std::uint64_t allocs = bench_support::allocations.load() - before;
  state.counters["allocations_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
  int damaged = 0;
  for (DrivableCar* c : block.driven) damaged += c->GetVehicleStatus()->LastDamage > 0;
  state.counters["driven_cars_damaged"] = damaged;
}
BENCHMARK(BM_HundredParkedAndTenDrivenCarsOnePhysicsStep)->Unit(benchmark::kMillisecond);

void BM_TakeACarWithItsControllerAndReturnBoth(benchmark::State& state) {
  Block block;
  const engine::SceneObject* car = engine::Templates::Get("Car");
  for (auto _ : state) {
    engine::SceneObject* o =
        PoolManager::Instance()->GetFromPool(car, Vector3(300, 0, 300), engine::Quaternion(1, 0, 0, 0));
    auto* c = o->GetComponent<DrivableCar>();
    c->Drive(block.driver);
    PoolManager::Instance()->ReturnToPool(o);
    // Takes come frames apart in play; the frame in between is not timed.
    state.PauseTiming();
    block.rt->Step(0.02f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TakeACarWithItsControllerAndReturnBoth)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The share of the above that is the pool's own activation of the car's tree.
void BM_TakeAParkedCarAndReturnIt(benchmark::State& state) {
  Block block;
  const engine::SceneObject* car = engine::Templates::Get("Car");
  for (auto _ : state) {
    engine::SceneObject* o =
        PoolManager::Instance()->GetFromPool(car, Vector3(300, 0, 300), engine::Quaternion(1, 0, 0, 0));
    PoolManager::Instance()->ReturnToPool(o);
    state.PauseTiming();
    block.rt->Step(0.02f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TakeAParkedCarAndReturnIt)->Unit(benchmark::kMicrosecond);
}  // namespace
