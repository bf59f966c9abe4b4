// The rope's costs: one locomotion step of the hero flying on the rope toward
// a far wall, and a 50 m shot of the rope visual (its 202-point coil) through
// its 0.4 s of unrolling and straightening, with the heap allocations each makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/common/AllocationCounter.h"
#include "core/PoolManager.h"
#include "engine/app/Application.h"
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Human.h"
#include "hero/Rope.h"
#include "quests/GameEventManager.h"

namespace {

using engine::Vector3;
using Command = Game::Character::CharacterController::Input;

// Hands the hero's controller one command per physics step, as the hero's own step does.
class Driver : public engine::Behaviour {
 public:
  // Kept between steps, so a request set from outside waits here until the next physics step.
  Command command;
  void FixedUpdate() override {
    auto* c = GetComponent<AnimationController>();
    auto* h = GetComponent<Human>();
    if (!c || !h) return;
    // Recomputed each step, since a fixed point would be passed as he flies: the target stays ten
    // units ahead of him.
    command.lookPos = transform()->position() + transform()->forward() * 10.0f;
    command.AttackState = &h->UpdateAttackState(false);
    c->Move(command);
    // A shot is a single request: cleared after the Move that delivered it, or each following step
    // would ask for another.
    command.shootRope = false;
  }
};

// Sets up a hero already flying on the rope. The wait for the flight is bounded and reports
// nothing on failure, so the user of this fixture has to check RopeState first.
struct RopeFlight {
  std::unique_ptr<engine::Runtime> rt;
  AnimationController* controller = nullptr;
  Driver* driver = nullptr;

  RopeFlight() {
    engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<engine::Runtime>();
    engine::World& w = rt->world();
    engine::World::SetExecutionOrder(typeid(Driver), 100);
    w.CreateObject("PoolManager")->AddComponent<PoolManager>();
    w.CreateObject("GameEventManager")->AddComponent<GameEventManager>();
    auto* ground = w.CreateObject("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->size = Vector3(400, 1, 400);
    // Far enough that the flight goes on however long the benchmark runs.
    auto* wall = w.CreateObject("Wall");
    wall->SetLayer(std::string_view("SimpleStaticObject"));
    // Centred at z = 95.5 and one unit thick, so the near face is at z = 95; at 40 high it spans y
    // = 0 to 40.
    wall->transform()->SetPosition(Vector3(0, 20, 95.5f));
    wall->AddComponent<engine::BoxCollider>()->size = Vector3(60, 40, 1);
    auto* cam = w.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition(Vector3(0.6f, 2, -3));
    cam->AddComponent<engine::Camera>();
    // Aims at a point on the wall's near face, 12 up. The x matches the camera's own 0.6, so the
    // view rises without turning sideways.
    cam->transform()->LookAt(Vector3(0.6f, 12, 95));
    engine::SceneObject* hero =
        engine::Instantiate(engine::Templates::Get("Hero"), Vector3(0), engine::Quaternion(1, 0, 0, 0));
    controller = hero->GetComponent<AnimationController>();
    auto* human = hero->GetComponent<Human>();
    controller->Initialization();
    human->Initialization(true);
    // Stops the hero's own step from issuing commands, leaving the driver as their source.
    human->SetRemote(true);
    driver = hero->AddComponent<Driver>();
    rt->StepFrames(5);
    // Set after five settling frames; the driver delivers it at its next physics step and then
    // clears it.
    driver->command.shootRope = true;
    // Ends as soon as the flight begins, or after 60 steps if it does not.
    for (int i = 0; i < 60 && controller->RopeState() != RopeShootState::Flying; ++i)
      rt->Step(engine::Time::fixedDeltaTime());
    rt->Step(engine::Time::fixedDeltaTime());
  }
};

// Times Move alone. The runtime is not stepped inside the loop, so the cost of physics and of
// other objects is not included.
void BM_HeroMoveInRopeFlight(benchmark::State& state) {
  RopeFlight f;
  if (f.controller->RopeState() != RopeShootState::Flying) {
    state.SkipWithError("the hero never took off on the rope");
    return;
  }
  // A copy of the driver's last command, including its pointer to the attack state, so the fixture
  // must stay alive while it is used.
  Command command = f.driver->command;
  command.shootRope = false;
  f.controller->Move(command);  // warm
  std::uint64_t allocs = 0, moves = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    f.controller->Move(command);
    allocs += bench_support::allocations.load() - before;
    ++moves;
  }
  // If the flight had ended, some of the timed moves would belong to another state and the average
  // would mislead.
  if (f.controller->RopeState() != RopeShootState::Flying) state.SkipWithError("the flight ended during the run");
  state.counters["allocations_per_move"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(moves));
}
BENCHMARK(BM_HeroMoveInRopeFlight)->Unit(benchmark::kMicrosecond);

// A 50 m shot and the 20 frames of its unrolling and straightening.
void BM_FiftyMetreRopeShotAndStraightening(benchmark::State& state) {
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  engine::Runtime rt;
  auto* hand = rt.world().CreateObject("Hand");
  hand->transform()->SetPosition(Vector3(0, 1.5f, 0));
  auto* o = rt.world().CreateObject("Rope", hand->transform());
  auto* line = o->AddComponent<engine::LineRenderer>();
  line->useWorldSpace = false;
  line->SetSharedMaterial(engine::render::Material::Create("Reveal"));
  auto* rope = o->AddComponent<RopeNamespace::Rope>();
  rope->HookPlaceholder = hand;
  // Level with the hand at y = 1.5, so the rope's length is exactly the 50 units along z.
  const Vector3 target(0, 1.5f, 50);
  auto shot = [&] {
    // The two phases of 0.2 s add up to 0.4 s, which the 20 steps below cover at a fixed step of
    // 0.02 s.
    rope->ShootTarget(target, 0.2f, 0.2f, false);
    for (int i = 0; i < 20; ++i) rt.Step(engine::Time::fixedDeltaTime());
  };
  shot();  // the first shot sizes the buffers
  std::uint64_t allocs = 0, shots = 0;
  int points = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    // Includes the 20 runtime steps, so time and allocations cover whole frames of this small
    // world as well as the rope's work.
    shot();
    allocs += bench_support::allocations.load() - before;
    ++shots;
    // Read after the allocation difference is taken, so it cannot add to that count.
    points = static_cast<int>(rope->Maker()->points().size());
  }
  state.counters["allocations_per_shot"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(shots));
  state.counters["coil_points"] = points;
}
BENCHMARK(BM_FiftyMetreRopeShotAndStraightening)->Unit(benchmark::kMicrosecond);

}  // namespace
