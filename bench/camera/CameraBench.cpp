// The chase camera's share of a frame while a car drives down the city's main
// street: one physics step (follow point, speed estimate, collision cast among
// the block's buildings) and the post-update that turns, pulls back and places
// the camera.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/common/AllocationCounter.h"
#include "camera/CameraManager.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

namespace {

using engine::Vector3;
using Game::Character::CameraManager;
using Game::Character::Modes::Type;

struct Drive {
  std::unique_ptr<engine::Runtime> rt;
  CameraManager* cameras = nullptr;
  CameraMode* mode = nullptr;
  engine::Transform* car = nullptr;
  float z = -50;

  bool Start() {
    engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<engine::Runtime>();
    engine::Input::ReleaseAll();
    if (!engine::SceneManager::LoadNow("Game")) return false;
    rt->StepFrames(5);
    cameras = CameraManager::Instance();
    if (!cameras || !cameras->HasMode(Type::ThirdPersonVehicle)) return false;
    car = rt->world().CreateObject("BenchCar")->transform();
    car->SetPosition(Vector3(2, 0.5f, z));
    cameras->SetCameraTarget(car);
    mode = cameras->SetMode(Type::ThirdPersonVehicle);
    rt->StepFrames(90);  // past the switch's blend and the first second behind the car
    return mode != nullptr;
  }
  // 15 m/s down the street and round again.
  void Frame() {
    z += 15 * engine::Time::deltaTime();
    if (z > 50) z = -50;
    car->SetPosition(Vector3(2, 0.5f, z));
    mode->FixedStepUpdate();
    mode->PostUpdate();
  }
};

void BM_VehicleCameraFrameOnTheCityBlock(benchmark::State& state) {
  Drive drive;
  if (!drive.Start()) {
    state.SkipWithError("the game scene has no chase camera");
    return;
  }
  for (int i = 0; i < 200; ++i) drive.Frame();  // warm
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    drive.Frame();
    allocs += bench_support::allocations.load() - before;
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
}
BENCHMARK(BM_VehicleCameraFrameOnTheCityBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
