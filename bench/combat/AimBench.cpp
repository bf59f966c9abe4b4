// A shotgun shot of the hero and the NPCs' shots in a busy street: 8 pellets,
// each a camera cast through the crosshair and a cast from the muzzle with the
// faction test that keeps friends from being hurt, plus one shot of each of 50
// weapon holders, among 2,000 static colliders.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "combat/AimedWeapon.h"
#include "combat/HitEntity.h"
#include "combat/TargetManager.h"
#include "engine/app/Application.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "player/FactionsManager.h"

namespace {

using engine::Vector3;
using Game::Character::CharacterController::TargetManager;

// One Shoot makes 8 * 2 + 50 = 66 casts by these numbers; the plain-ray benchmark loops over the
// same constants to stay comparable.
constexpr int StaticCount = 2000, HolderCount = 50, Pellets = 8;

// The least weapon the aiming code accepts: a component, so it can sit on the hero, with fixed
// answers for range and last shot. Only the muzzle varies, and Street must set it before the first
// shot.
class Gun : public engine::Behaviour, public AimedWeapon {
 public:
  engine::Transform* muzzle = nullptr;
  Multicast<> after;
  engine::Transform* MuzzleTransform() const override { return muzzle; }
  float ShotDistance() const override { return 60; }
  bool IgnoresMuzzleDirection() const override { return false; }
  Vector3 LastShotPosition() const override { return {0, 0, 0}; }
  Vector3 LastShotDirection() const override { return {0, 0, 1}; }
  Multicast<>& AfterShotEvent() override { return after; }
};

// The scene both benchmarks share: rows of static boxes, the hero with a gun, a camera behind him,
// and holders of two factions in front. All raw pointers refer to objects in rt's world and are
// valid only while rt lives.
struct Street {
  std::unique_ptr<engine::Runtime> rt;
  TargetManager* aim = nullptr;
  HitEntity* hero = nullptr;
  Gun* gun = nullptr;
  std::vector<HitEntity*> holders;

  Street() {
    engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
    rt = std::make_unique<engine::Runtime>();
    engine::World& w = rt->world();
    w.CreateObject("Factions")->AddComponent<FactionsManager>();
    for (int i = 0; i < StaticCount; ++i) {
      auto* o = w.CreateObject("Static");
      o->SetLayer(std::string_view("SimpleStaticObject"));
      // A grid of 50 columns and 40 rows, 4 units apart; i / 50 is an integer division. For i =
      // 123 the column is 23 and the row 2, giving x = -8 and z = 13.
      o->transform()->SetPosition(Vector3(-100 + (i % 50) * 4.0f, 1, 5 + (i / 50) * 4.0f));
      o->AddComponent<engine::BoxCollider>()->size = Vector3(1.5f, 2, 1.5f);
    }
    auto* cam = w.CreateObject("Camera");
    cam->transform()->SetPosition(Vector3(0, 1.6f, -3));
    auto* camera = cam->AddComponent<engine::Camera>();
    auto* heroObject = w.CreateObject("Hero");
    heroObject->transform()->SetPosition(Vector3(0.4f, 0, 0));
    heroObject->AddComponent<engine::BoxCollider>()->size = Vector3(0.6f, 1.8f, 0.6f);
    hero = heroObject->AddComponent<HitEntity>();
    hero->Faction = Faction::Player;
    gun = heroObject->AddComponent<Gun>();
    auto* muzzle = w.CreateObject("Muzzle", heroObject->transform());
    muzzle->transform()->SetPosition(Vector3(0.7f, 1.3f, 0.5f));
    gun->muzzle = muzzle->transform();
    for (int i = 0; i < HolderCount; ++i) {
      auto* o = w.CreateObject("Holder");
      o->SetLayer(std::string_view("Character"));
      // Holders stand 2 units apart in x and cycle through seven depths: i = 10 gives x = -28 and
      // z = 3 + 3 * 4 = 15.
      o->transform()->SetPosition(Vector3(-48 + i * 2.0f, 0.9f, 3 + (i % 7) * 4.0f));
      o->AddComponent<engine::BoxCollider>()->size = Vector3(0.6f, 1.8f, 0.6f);
      auto* e = o->AddComponent<HitEntity>();
      e->Faction = i % 2 ? Faction::Police : Faction::Civilian;
      holders.push_back(e);
    }
    auto* aimObject = w.CreateObject("Aim");
    // The object stays inactive while the camera and both masks are filled in, so TargetManager is
    // complete when it becomes active.
    aimObject->SetActive(false);
    aim = aimObject->AddComponent<TargetManager>();
    aim->Camera.Reset(camera);
    aim->ShootingLayerMask = engine::AllLayers;
    aim->AimingLayerMask = engine::AllLayers;
    aimObject->SetActive(true);
    rt->StepFrames(2);
  }

  // One shotgun shot and one shot of every holder at the hero; the hits land in sink.
  void Shoot(float& sink) {
    for (int p = 0; p < Pellets; ++p) {
      // Pellets fill a 3 by 3 grid without its last corner: p = 0 gives (-0.02, -0.02), p = 4 the
      // centre and p = 7 (0, 0.02). The fixed pattern makes every shot cast the same rays.
      const Vector3 scatter(0.02f * (p % 3 - 1), 0.02f * (p / 3 - 1), 0);
      Vector3 dir;
      sink += aim->ShootFromCamera(hero, scatter, dir, 0, gun, true).RayLength;
    }
    // Read once for all holders, since nothing in this loop moves the hero.
    const Vector3 heroAt = hero->transform()->position();
    for (HitEntity* h : holders)
      sink += aim->ShootAt(h, engine::math::Normalize(heroAt - h->transform()->position()), 60).RayLength;
  }
};

// Builds its own Street on each call, outside the timed loop. Allocations are summed around Shoot
// alone, so building the scene and the warming shot do not count.
void BM_ShotgunShotAndFiftyHoldersAmongStaticColliders(benchmark::State& state) {
  Street street;
  float sink = 0;
  street.Shoot(sink);  // warm
  std::uint64_t allocs = 0, shots = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    street.Shoot(sink);
    allocs += bench_support::allocations.load() - before;
    ++shots;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["allocations_per_shot"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(shots));
  // Worked out from the constants, not measured, so it must be changed by hand if a pellet or
  // holder ever takes a different number of casts.
  state.counters["casts_per_shot"] = Pellets * 2 + HolderCount;
}
BENCHMARK(BM_ShotgunShotAndFiftyHoldersAmongStaticColliders)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The same 66 rays straight on the physics queries, to show what the aiming adds.
void BM_SixtySixPlainRaysAmongStaticColliders(benchmark::State& state) {
  // Uses the same Street so that both timings run against the same colliders.
  Street street;
  const Vector3 heroAt = street.hero->transform()->position();
  float sink = 0;
  for (auto _ : state) {
    // Reused by all rays, so its distance is read only after a cast that reports a hit; otherwise
    // it could still hold an earlier ray's result.
    engine::RaycastHit hit;
    for (int p = 0; p < Pellets; ++p) {
      // The pellets fan out sideways here instead of following the scatter grid: x grows from 0 to
      // 0.07, and the muzzle rays below mirror it.
      if (engine::Physics::Raycast(Vector3(0, 1.6f, -2.7f), Vector3(0.01f * p, 0, 1), hit, 1000, engine::AllLayers,
                                   engine::QueryTriggerInteraction::Ignore))
        sink += hit.distance;
      if (engine::Physics::Raycast(Vector3(1.1f, 1.3f, 0.5f), Vector3(-0.01f * p, 0, 1), hit, 60, engine::AllLayers,
                                   engine::QueryTriggerInteraction::Ignore))
        sink += hit.distance;
    }
    for (HitEntity* h : street.holders) {
      // Raised by 1 to y = 1.9, just above the top of the holder's own box at 0.9 + 0.9 = 1.8, so
      // the ray does not start inside it.
      const Vector3 from = h->transform()->position() + Vector3(0, 1, 0);
      // A range of 60 is enough for every holder: the farthest, i = 48, stands about 55 units from
      // the hero.
      if (engine::Physics::Raycast(from, engine::math::Normalize(heroAt - from), hit, 60, engine::AllLayers,
                                   engine::QueryTriggerInteraction::Ignore))
        sink += hit.distance;
    }
  }
  // Keeps the summed distances in use, so the compiler cannot drop the work that produces them.
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SixtySixPlainRaysAmongStaticColliders)->Unit(benchmark::kMicrosecond);
}  // namespace
