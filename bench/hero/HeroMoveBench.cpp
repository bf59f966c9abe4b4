// One step of the hero's locomotion controller (its Move and the root motion it
// hands the body) in super-flight and in the wall climb, with the hero template
// of the game on flat ground beside a tall wall.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "core/PoolManager.h"
#include "engine/app/Application.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "quests/GameEventManager.h"

namespace {

using engine::Vector3;
using Command = Game::Character::CharacterController::Input;

// World shared by both benchmarks. The destructor body runs before the members are destroyed, so
// the runtime still exists while the input state is being undone.
struct Street {
  std::unique_ptr<engine::Runtime> rt;
  // Holds just the axes registered here, so the destructor leaves alone those that already
  // existed.
  std::vector<std::shared_ptr<engine::CrossPlatformInput::VirtualAxis>> axes;
  engine::SceneObject* hero = nullptr;
  AnimationController* controller = nullptr;
  Player* player = nullptr;
  Command command;

  Street() {
    engine::app::Application::SetDataPath(std::getenv("BAYSIDE_DATA") ? std::getenv("BAYSIDE_DATA") : BAYSIDE_DATA_DIR);
    rt = std::make_unique<engine::Runtime>();
    engine::World& w = rt->world();
    w.CreateObject("PoolManager")->AddComponent<PoolManager>();
    w.CreateObject("GameEventManager")->AddComponent<GameEventManager>();
    for (const char* axis : {"Horizontal", "Vertical"})
      if (!engine::CrossPlatformInput::AxisExists(axis)) axes.push_back(engine::CrossPlatformInput::RegisterAxis(axis));
    // One unit thick and centred at -0.5, which puts the top of the ground at y = 0.
    Box(Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    Box(Vector3(0, 10, 1.3f), Vector3(20, 20, 1));  // the wall 0.8 m ahead of the hero's spot
    engine::Instantiate(engine::Templates::Get("GameCamera"));
    // He starts at z = -20, well back from the wall face at 0.8; the climb benchmark moves him to
    // z = 0 itself.
    hero = engine::Instantiate(engine::Templates::Get("Hero"), Vector3(0, 0, -20), engine::math::Euler(0, 0, 0));
    controller = hero->GetComponent<AnimationController>();
    player = hero->GetComponent<Player>();
    rt->StepFrames(3);
  }
  ~Street() {
    // Input state outlives this fixture, and the flight benchmark ends with W still held, so it
    // must be released before the next one starts.
    engine::Input::ReleaseAll();
    for (auto& axis : axes) engine::CrossPlatformInput::UnRegisterVirtualAxis(axis->name());
  }
  void Box(const Vector3& at, const Vector3& size) {
    engine::SceneObject* o = rt->world().CreateObject("Box");
    o->SetLayer(std::string_view("SimpleStaticObject"));
    o->transform()->SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->size = size;
  }
  // The hero's own step stops here: the benchmark hands the controller its commands.
  void TakeOver() {
    // Captures the command that the current input produces, and each later Step repeats it. Keys
    // that should shape the command must still be down at this call.
    player->SetRemote(true);
    command = player->CharInput();
  }
  void Step() {
    // Calls the controller directly and does not step the runtime, so the rest of the frame stays
    // out of the timing.
    controller->Move(command);
    controller->OnAnimatorMove();
  }
};

// Counts allocations by the difference of the global counter around each step, so the warm-up and
// the setup are left out.
void Measure(benchmark::State& state, Street& street) {
  for (int i = 0; i < 10; ++i) street.Step();  // warm
  std::uint64_t allocs = 0, steps = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    street.Step();
    allocs += bench_support::allocations.load() - before;
    ++steps;
  }
  // The average is worked out here, so the counter is passed without an averaging flag, which
  // would divide it a second time.
  state.counters["allocations_per_move"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(steps));
}

void BM_HeroMoveInSuperFlight(benchmark::State& state) {
  Street street;
  // V is held for three frames and let go, then W stays down for half a second so that he is
  // flying forward when the command is captured.
  engine::Input::InjectKey("V", true);
  street.rt->StepFrames(3);
  engine::Input::InjectKey("V", false);
  engine::Input::InjectKey("W", true);
  street.rt->StepSeconds(0.5f);
  if (!street.controller->IsSuperFlying()) state.SkipWithError("the hero did not take off");
  // Comes after the take-off, which relies on the player's own handling of the injected keys.
  street.TakeOver();
  Measure(state, street);
}
BENCHMARK(BM_HeroMoveInSuperFlight)->Unit(benchmark::kMicrosecond);

void BM_HeroMoveInWallClimb(benchmark::State& state) {
  Street street;
  // Taken over before the approach, unlike in flight, so that the player's own step does not
  // compete with the commands handed over below.
  street.TakeOver();
  street.hero->transform()->SetPosition(Vector3(0, 3, 0));
  // The transform and the body are both moved, so neither keeps the old spot at z = -20.
  street.hero->GetComponent<engine::Rigidbody>()->SetPosition(Vector3(0, 3, 0));
  // Replaces the whole captured command, so the attack state pointer has to be set again after it.
  street.command = Command{};
  street.command.AttackState = &street.player->GetAttackState();
  street.command.inputMove = Vector3(0, 1, 0);
  // Points along +z, from the hero's spot at z = 0 to the wall.
  street.command.camMove = Vector3(0, 0, 1);
  // Handed a command each physics step until he hangs on the wall.
  for (int i = 0; i < 30 && !street.controller->IsWallClimbing(); ++i) {
    street.controller->Move(street.command);
    street.rt->Step(engine::Time::fixedDeltaTime());
  }
  if (!street.controller->IsWallClimbing()) state.SkipWithError("the hero is not on the wall");
  Measure(state, street);
  // Checked again because steps timed after he let go would measure a different kind of movement.
  if (!street.controller->IsWallClimbing()) state.SkipWithError("the hero left the wall");
}
BENCHMARK(BM_HeroMoveInWallClimb)->Unit(benchmark::kMicrosecond);

}  // namespace
