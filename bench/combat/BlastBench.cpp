// A rocket's blast in a crowd and a sky full of projectiles: one blast over 100
// colliders (people, ragdoll parts and the body parts of a few big targets, one
// overlap and the line casts), and the physics-step work of 100 projectiles in
// flight, half of them homing missiles chasing a moving target.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "combat/BodyPartDamageReciever.h"
#include "combat/Explosion.h"
#include "combat/HitEntity.h"
#include "combat/Projectile.h"
#include "combat/RagdollMark.h"
#include "core/ExplosionSFX.h"
#include "core/PoolManager.h"
#include "engine/app/Application.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"

namespace {

using engine::Vector3;

constexpr int Colliders = 100, Projectiles = 100;

struct Crowd {
  std::unique_ptr<engine::Runtime> rt;
  Explosion* blast = nullptr;

  Crowd() {
    engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<engine::Runtime>();
    engine::World& w = rt->world();
    w.CreateObject("PoolManager")->AddComponent<PoolManager>();
    w.CreateObject("ExplosionSFX")->AddComponent<Game::Character::Extras::ExplosionSFX>();
    // Every blast plays its sound through the scene's point sounds, as in the city.
    engine::Instantiate(engine::Templates::Get("PointSoundManager"), nullptr);
    std::vector<HitEntity*> owners;
    for (int i = 0; i < Colliders; ++i) {
      auto* o = w.CreateObject("Target");
      o->SetLayer(std::string_view("Character"));
      const float a = static_cast<float>(i) * 0.7f, r = 1.5f + static_cast<float>(i % 8);
      o->transform()->SetPosition(Vector3(r * std::cos(a), 0.9f, r * std::sin(a)));
      o->AddComponent<engine::BoxCollider>()->size = Vector3(0.6f, 1.8f, 0.6f);
      if (i % 5 == 0) {  // a ragdoll part
        o->AddComponent<engine::Rigidbody>()->mass = 10;
        o->AddComponent<RagdollMark>();
      } else if (i % 5 == 1) {  // a body part of a big target
        if (owners.size() < 5) {
          auto* owner = w.CreateObject("Owner")->AddComponent<HitEntity>();
          owner->Immortal = true;
          owners.push_back(owner);
        }
        o->AddComponent<BodyPartDamageReciever>()->RerouteEntity = owners[static_cast<size_t>(i) % owners.size()];
      } else {
        o->AddComponent<HitEntity>()->Immortal = true;
      }
    }
    auto* b = w.CreateObject("Blast");
    blast = b->AddComponent<Explosion>();
    blast->AffectedLayerMask = engine::Layers::GetMask({"Character"});
    blast->ExplosionBlockerLayerMask = engine::Layers::GetMask({"SimpleStaticObject"});
    blast->ChangeHumanOnRagdoll = true;
    rt->StepFrames(2);
  }
};

void BM_BlastOverAHundredColliders(benchmark::State& state) {
  Crowd crowd;
  crowd.blast->Init(nullptr);  // warm: the overlap's and the list's room, the first sounds
  crowd.rt->StepSeconds(3);
  std::uint64_t allocs = 0, blasts = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    crowd.blast->Init(nullptr);
    allocs += bench_support::allocations.load() - before;
    // Each blast keeps a pooled sound playing for a while: let them end now and then.
    if (++blasts % 10 == 0) {
      state.PauseTiming();
      crowd.rt->StepSeconds(3);
      state.ResumeTiming();
    }
  }
  state.counters["allocations_per_blast"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(blasts));
}
BENCHMARK(BM_BlastOverAHundredColliders)->Unit(benchmark::kMicrosecond);

struct Sky {
  std::unique_ptr<engine::Runtime> rt;
  std::vector<Game::Weapons::Projectile*> flying;
  HitEntity* target = nullptr;

  Sky() {
    engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<engine::Runtime>();
    engine::World& w = rt->world();
    w.CreateObject("PoolManager")->AddComponent<PoolManager>();
    auto* t = w.CreateObject("Target");
    t->transform()->SetPosition(Vector3(0, 30, 400));
    target = t->AddComponent<HitEntity>();
    for (int i = 0; i < Projectiles; ++i) {
      auto* o = w.CreateObject("Projectile");
      o->SetActive(false);
      o->transform()->SetPosition(Vector3(static_cast<float>(i % 10) * 3, 20, static_cast<float>(i / 10) * 3));
      auto* body = o->AddComponent<engine::Rigidbody>();
      body->useGravity = false;
      o->AddComponent<engine::SphereCollider>()->radius = 0.15f;
      Game::Weapons::Projectile* p = nullptr;
      if (i % 2)
        p = o->AddComponent<BallisticProjectile>();
      else
        p = o->AddComponent<HomingProjectile>();
      p->LifeTime = 1e9f;
      o->SetActive(true);
      if (auto* homing = dynamic_cast<HomingProjectile*>(p))
        homing->Init(target, nullptr, 50, 10, DamageType::Explosion, 0);
      else
        p->Init(nullptr);
      flying.push_back(p);
    }
    rt->StepFrames(2);
  }
};

// The projectiles' own share of a physics step: lifetimes, legs, aim and moves.
void BM_HundredProjectilesOneStep(benchmark::State& state) {
  Sky sky;
  for (auto* p : sky.flying) p->FixedUpdate();  // warm
  std::uint64_t allocs = 0, steps = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    sky.target->transform()->SetPosition(sky.target->transform()->position() + Vector3(0.01f, 0, 0));
    for (auto* p : sky.flying) p->FixedUpdate();
    allocs += bench_support::allocations.load() - before;
    ++steps;
  }
  state.counters["allocations_per_step"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(steps));
}
BENCHMARK(BM_HundredProjectilesOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace
