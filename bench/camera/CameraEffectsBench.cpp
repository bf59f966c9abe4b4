// All eight camera effects playing at once over the rig's camera: one frame of
// the effect manager, with the heap allocations it makes (none once playing).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/common/AllocationCounter.h"
#include "camera/CameraManager.h"
#include "camera/Effects/EffectManager.h"
#include "camera/Effects/FireKick.h"
#include "camera/Effects/Gestures.h"
#include "camera/Effects/Jolts.h"
#include "camera/Effects/Shakes.h"
#include "engine/runtime/Runtime.h"

namespace {

using namespace Game::Character::CameraEffects;

// Scene for the benchmark: a camera and an EffectManager under one root, a CameraManager tied to
// that camera, and effects already looping when the constructor returns. rt owns the runtime whose
// world holds them; effects and camera are plain pointers into that world, so they must not
// outlive rt.
struct Rig {
  std::unique_ptr<engine::Runtime> rt;
  EffectManager* effects = nullptr;
  engine::Camera* camera = nullptr;

  Rig() {
    // The final 0 keeps a BAYSIDE_DATA that is already set; the built-in path is only a fallback.
    setenv("BAYSIDE_DATA", BAYSIDE_DATA_DIR, 0);
    rt = std::make_unique<engine::Runtime>();
    engine::World& w = rt->world();
    engine::SceneObject* root = w.CreateObject("GameCamera");
    camera = w.CreateObject("Camera", root->transform())->AddComponent<engine::Camera>();
    effects = w.CreateObject("Effects", root->transform())->AddComponent<EffectManager>();
    engine::SceneObject* m = w.CreateObject("Manager", root->transform());
    // Inactive until RigCamera and CameraTarget are set, so the manager never becomes active with
    // them empty.
    m->SetActive(false);
    auto* manager = m->AddComponent<Game::Character::CameraManager>();
    manager->RigCamera.Reset(camera);
    manager->CameraTarget.Reset(w.CreateObject("Hero"));
    m->SetActive(true);
    for (int kind = 0; kind <= 6; ++kind) effects->Create(static_cast<Type>(kind));
    effects->Create<Fall>();
    // The cast gives the braced list a single element type; a Fall pointer beside CameraEffect
    // pointers would not compile.
    for (auto* s : {static_cast<CameraEffect*>(effects->Create<Fall>()), effects->Create(Type::Explosion),
                    effects->Create(Type::Stomp)})
      s->Length = 1e6f;
    auto* fall = effects->Create<Fall>();
    fall->Mass = 1;
    fall->Strength = 50;
    fall->Damping = 4;
    fall->ImpactVelocity = 8;
    auto* stomp = static_cast<Stomp*>(effects->Create(Type::Stomp));
    stomp->Mass = 1;
    stomp->Distance = 0.3f;
    stomp->Strength = 50;
    auto* blast = static_cast<ExplosionCFX*>(effects->Create(Type::Explosion));
    blast->Mass = 1;
    blast->Distance = 0.3f;
    blast->Strength = 50;
    blast->position = {5, 0, 5};
    for (const auto& e : effects->effects()) {
      e->Loop = true;
      e->Play();
    }
    rt->Step();
  }
};

void BM_AllEightEffectsOneFrame(benchmark::State& state) {
  // Static, so the scene is built once and the effects keep their progress when the library calls
  // this function again with more iterations.
  static Rig rig;
  engine::Transform* cam = rig.camera->transform();
  // Written back before every PostUpdate, so each frame starts from the same pose whatever the
  // effects did to the transform.
  const engine::Vector3 pose(0, 2, -5);
  const std::uint64_t before = bench_support::allocations.load();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    // The mode's pose of the frame, then the effects on top of it.
    cam->SetPositionAndRotation(pose, engine::Quaternion(1, 0, 0, 0));
    // Called directly instead of stepping the runtime, which keeps the rest of the engine's frame
    // out of the timing.
    rig.effects->PostUpdate();
    ++frames;
  }
  state.counters["effects"] = static_cast<double>(rig.effects->effects().size());
  state.counters["allocsPerFrame"] = static_cast<double>(bench_support::allocations.load() - before) /
                                     static_cast<double>(std::max<std::uint64_t>(frames, 1));
}
BENCHMARK(BM_AllEightEffectsOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
