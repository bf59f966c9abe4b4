// The physics step's budgets.
// - A busy street: 300 bodies, 100 of them cars on four wheels, and 200 ray
//   queries, as the game's traffic and NPC sensors make them; once through the
//   engine, once as the same world written straight against Bullet (the wheels
//   as plain ray casts with a spring), so the engine's own cost shows.
// - The step among 20,000 static colliders against the step among 50.
// - A character capsule resized every step against a still one.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/app/Application.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace {

using namespace engine;

// The street, shared by both worlds.
constexpr int PropCount = 200, CarCount = 100, QueryCount = 200;
Vector3 PropPosition(int i) { return {-200 + (i % 20) * 20.0f, 0.5f, -100 + (i / 20) * 20.0f}; }
Vector3 CarPosition(int i) { return {-200 + (i % 10) * 40.0f, 1.0f, 100 + (i / 10) * 15.0f}; }
Vector3 WheelOffset(int w) { return {w & 1 ? 0.9f : -0.9f, -0.2f, w & 2 ? -1.4f : 1.4f}; }
Vector3 QueryFrom(int q) { return {-200 + (q % 20) * 20.0f, 1.5f, -110 + (q / 20) * 25.0f}; }
const Vector3 QueryDir = glm::normalize(Vector3(0.3f, -0.2f, 1));
constexpr float QueryLength = 30;
constexpr float WheelRadius = 0.4f, WheelTravel = 0.3f, Spring = 35000, Damper = 4500, Motor = 300;
constexpr float CarMass = 1500, PropMass = 20;

void CountAllocations(benchmark::State& state, std::uint64_t allocs, std::uint64_t steps) {
  state.counters["allocations_per_step"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(std::max<std::uint64_t>(steps, 1)));
}

std::unique_ptr<Runtime> NewRuntime() {
  app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  return std::make_unique<Runtime>();
}

struct Street {
  std::unique_ptr<Runtime> rt = NewRuntime();

  Street() {
    auto* ground = rt->world().CreateObject("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vector3(600, 1, 600);
    for (int i = 0; i < PropCount; ++i) {
      auto* o = rt->world().CreateObject("Prop");
      o->transform()->SetPosition(PropPosition(i));
      o->AddComponent<BoxCollider>();
      o->AddComponent<Rigidbody>()->mass = PropMass;
    }
    for (int i = 0; i < CarCount; ++i) {
      auto* o = rt->world().CreateObject("Car");
      o->transform()->SetPosition(CarPosition(i));
      o->AddComponent<BoxCollider>()->size = Vector3(2, 0.6f, 4);
      auto* rb = o->AddComponent<Rigidbody>();
      rb->mass = CarMass;
      rb->SetCenterOfMass(Vector3(0, -0.3f, 0));
      for (int w = 0; w < 4; ++w) {
        auto* wo = rt->world().CreateObject("Wheel", o->transform());
        wo->transform()->SetLocalPosition(WheelOffset(w));
        auto* wc = wo->AddComponent<WheelCollider>();
        wc->radius = WheelRadius;
        wc->motorTorque = w & 2 ? Motor : 0.0f;
        wc->steerAngle = w & 2 ? 0.0f : 10.0f;
      }
    }
    // One frame of one fixed step each: the frame is the step.
    for (int i = 0; i < 100; ++i) rt->Step(Time::fixedDeltaTime());
  }
};

void BM_FixedStepOfABusyStreet(benchmark::State& state) {
  Street s;
  RaycastHit hit;
  std::uint64_t allocs = 0, steps = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    for (int q = 0; q < QueryCount; ++q)
      benchmark::DoNotOptimize(Physics::Raycast(QueryFrom(q), QueryDir, hit, QueryLength));
    s.rt->Step(Time::fixedDeltaTime());
    allocs += bench_support::allocations.load() - before;
    ++steps;
  }
  CountAllocations(state, allocs, steps);
}
BENCHMARK(BM_FixedStepOfABusyStreet)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the same street, straight on Bullet

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

struct NotThisBody : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  const btCollisionObject* self = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
  }
};

struct RawStreet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(300, 0.5f, 300)};
  btBoxShape propShape{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape carBox{btVector3(1, 0.3f, 2)};
  btCompoundShape carShape{true, 1};
  btCollisionObject ground;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  struct Wheel {
    btRigidBody* car;
    Vector3 local;  // in the car's centre-of-mass frame
    float extension = WheelTravel;
    bool drives, steers;
  };
  std::vector<Wheel> wheels;
  std::vector<btRigidBody*> cars;

  RawStreet() {
    world.setGravity(btVector3(0, -9.81f, 0));
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&ground);
    for (int i = 0; i < PropCount; ++i) Add(&propShape, PropMass, PropPosition(i));
    // The car's centre of mass sits 0.3 below its box's middle.
    carShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), &carBox);
    for (int i = 0; i < CarCount; ++i) {
      btRigidBody* car = Add(&carShape, CarMass, CarPosition(i) - Vector3(0, 0.3f, 0));
      cars.push_back(car);
      for (int w = 0; w < 4; ++w)
        wheels.push_back({car, WheelOffset(w) + Vector3(0, 0.3f, 0), WheelTravel, (w & 2) != 0, (w & 2) == 0});
    }
    for (int i = 0; i < 100; ++i) Step();
  }
  ~RawStreet() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
  }

  btRigidBody* Add(btCollisionShape* shape, float mass, const Vector3& at) {
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(at));
    auto b = std::make_unique<btRigidBody>(info);
    b->setSleepingThresholds(0.2f, 0.25f);
    world.addRigidBody(b.get());
    bodies.push_back(std::move(b));
    return bodies.back().get();
  }

  void StepWheels(float dt) {
    for (Wheel& w : wheels) {
      btRigidBody* car = w.car;
      const btTransform& t = car->getWorldTransform();
      const btVector3 up = t.getBasis().getColumn(1);
      const btVector3 origin = t * Bt(w.local);
      const btVector3 to = origin - up * (WheelTravel + WheelRadius);
      NotThisBody ray(origin, to);
      ray.self = car;
      world.rayTest(origin, to, ray);
      if (!ray.hasHit()) {
        w.extension = WheelTravel;
        continue;
      }
      const float ext =
          std::clamp(ray.m_closestHitFraction * (WheelTravel + WheelRadius) - WheelRadius, 0.0f, WheelTravel);
      const float rate = (ext - w.extension) / dt;
      w.extension = ext;
      const float load = std::max(Spring * (0.5f * WheelTravel - ext) - Damper * rate, 0.0f);
      const btVector3 rel = ray.m_hitPointWorld - car->getCenterOfMassPosition();
      btVector3 fwd = t.getBasis().getColumn(2);
      if (w.steers) fwd = fwd.rotate(up, 10 * SIMD_RADS_PER_DEG);
      const btVector3 side = up.cross(fwd).normalized();
      const btVector3 v = car->getVelocityInLocalPoint(rel);
      const float grip = load;
      const float lateral = std::clamp(-v.dot(side) * CarMass * 0.25f / dt, -grip, grip);
      const float drive = w.drives ? std::min(Motor / WheelRadius, grip) : 0.0f;
      car->activate(true);
      car->applyForce(up * load, rel);
      car->applyForce(side * lateral + fwd * drive, rel);
    }
  }

  void Step() {
    StepWheels(0.02f);
    world.stepSimulation(0.02f, 0);
  }
};

void BM_FixedStepOfABusyStreetOnBullet(benchmark::State& state) {
  RawStreet s;
  std::uint64_t allocs = 0, steps = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    for (int q = 0; q < QueryCount; ++q) {
      const btVector3 from = Bt(QueryFrom(q)), to = Bt(QueryFrom(q) + QueryDir * QueryLength);
      btCollisionWorld::ClosestRayResultCallback ray(from, to);
      s.world.rayTest(from, to, ray);
      benchmark::DoNotOptimize(ray.hasHit());
    }
    s.Step();
    allocs += bench_support::allocations.load() - before;
    ++steps;
  }
  CountAllocations(state, allocs, steps);
}
BENCHMARK(BM_FixedStepOfABusyStreetOnBullet)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- static colliders

// A plaza with 40 balls rolling and a character walking, in a city of static
// boxes that never comes near them: only the count of statics changes.
struct City {
  std::unique_ptr<Runtime> rt = NewRuntime();
  std::vector<Rigidbody*> balls;
  Rigidbody* walker = nullptr;
  CapsuleCollider* capsule = nullptr;

  explicit City(int statics) {
    auto* ground = rt->world().CreateObject("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vector3(2000, 1, 2000);
    // Buildings and props on a 6 m grid, leaving the plaza (|x|, |z| < 40) free.
    int placed = 0;
    for (int ring = 0; placed < statics; ++ring)
      for (int gx = -ring; gx <= ring && placed < statics; ++gx)
        for (int gz = -ring; gz <= ring && placed < statics; ++gz) {
          if (std::max(std::abs(gx), std::abs(gz)) != ring) continue;
          const Vector3 at(gx * 6.0f, 1, gz * 6.0f);
          if (std::abs(at.x) < 40 && std::abs(at.z) < 40) continue;
          auto* o = rt->world().CreateObject("Static");
          o->transform()->SetPosition(at);
          o->AddComponent<BoxCollider>()->size = Vector3(2, 2, 2);
          ++placed;
        }
    for (int i = 0; i < 40; ++i) {
      auto* o = rt->world().CreateObject("Ball");
      o->transform()->SetPosition(Vector3(-30 + (i % 8) * 7.5f, 0.5f, -30 + (i / 8) * 12.0f));
      o->AddComponent<SphereCollider>();
      auto* rb = o->AddComponent<Rigidbody>();
      rb->mass = 5;
      balls.push_back(rb);
    }
    auto* hero = rt->world().CreateObject("Walker");
    hero->transform()->SetPosition(Vector3(0, 0, 0));
    capsule = hero->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    capsule->center = Vector3(0, 0.9f, 0);
    walker = hero->AddComponent<Rigidbody>();
    walker->mass = 70;
    walker->constraints = RigidbodyConstraints::FreezeRotation;
    Warm(200);
  }
  // Each ball and the walker are pushed round a circle, so everything keeps moving.
  void Push() {
    const float t = static_cast<float>(Time::fixedTime());
    for (size_t i = 0; i < balls.size(); ++i) {
      const float a = t * 0.5f + static_cast<float>(i);
      balls[i]->AddForce(Vector3(std::cos(a), 0, std::sin(a)) * 20.0f);
    }
    const Vector3 v = walker->velocity();
    walker->SetVelocity(Vector3(std::cos(t * 0.3f) * 3, v.y, std::sin(t * 0.3f) * 3));
  }
  void Warm(int steps) {
    for (int i = 0; i < steps; ++i) {
      Push();
      rt->Step(Time::fixedDeltaTime());
    }
  }
};

void BM_FixedStepAmongStaticColliders(benchmark::State& state) {
  City c(static_cast<int>(state.range(0)));
  std::uint64_t allocs = 0, steps = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    c.Push();
    c.rt->Step(Time::fixedDeltaTime());
    allocs += bench_support::allocations.load() - before;
    ++steps;
  }
  CountAllocations(state, allocs, steps);
}
BENCHMARK(BM_FixedStepAmongStaticColliders)->Arg(50)->Arg(20000)->ArgName("statics")->Unit(benchmark::kMicrosecond);

// The walker crouching and standing up every step, the way the locomotion
// controller drives its capsule, against the same walker left alone.
void BM_FixedStepWithCapsule(benchmark::State& state) {
  const bool resize = state.range(0) != 0;
  City c(50);
  std::uint64_t allocs = 0, steps = 0;
  int i = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench_support::allocations.load();
    if (resize) {
      const float k = 0.5f + 0.5f * std::cos(static_cast<float>(++i) * 0.2f);
      c.capsule->height = 1.2f + 0.6f * k;
      c.capsule->center = Vector3(0, c.capsule->height * 0.5f, 0);
    }
    c.Push();
    c.rt->Step(Time::fixedDeltaTime());
    allocs += bench_support::allocations.load() - before;
    ++steps;
  }
  CountAllocations(state, allocs, steps);
}
BENCHMARK(BM_FixedStepWithCapsule)->Arg(0)->Arg(1)->ArgName("resized")->Unit(benchmark::kMicrosecond);

}  // namespace
