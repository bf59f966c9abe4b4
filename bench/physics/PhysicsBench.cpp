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
#include <ctime>
#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/app/Application.h"
#include "engine/object/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/PhysicsWorld.h"
#include "engine/physics/detail/TreeStats.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace {

using namespace engine;

// The street, shared by both worlds. A tiled street repeats it side by side,
// each tile on a ground of its own, far enough apart that no tile reaches into
// another: the work grows with the tiles and nothing else does.
constexpr int PropCount = 200, CarCount = 100, QueryCount = 200;
constexpr float TileSpacing = 700;
Vector3 PropPosition(int i) { return {-200 + (i % 20) * 20.0f, 0.5f, -100 + (i / 20) * 20.0f}; }
Vector3 CarPosition(int i) { return {-200 + (i % 10) * 40.0f, 1.0f, 100 + (i / 10) * 15.0f}; }
Vector3 WheelOffset(int w) { return {w & 1 ? 0.9f : -0.9f, -0.2f, w & 2 ? -1.4f : 1.4f}; }
Vector3 QueryFrom(int q) { return {-200 + (q % 20) * 20.0f, 1.5f, -110 + (q / 20) * 25.0f}; }
Vector3 TileOffset(int tile, int tiles) {
  int side = 1;
  while (side * side < tiles) ++side;
  return {(tile % side) * TileSpacing, 0, (tile / side) * TileSpacing};
}
const Vector3 QueryDir = glm::normalize(Vector3(0.3f, -0.2f, 1));
constexpr float QueryLength = 30;
constexpr float WheelRadius = 0.4f, WheelTravel = 0.3f, Spring = 35000, Damper = 4500, Motor = 300;
constexpr float CarMass = 1500, PropMass = 20;

// Five sensors round each car, the way an autopilot watches the road: one long
// box ahead, two ahead at the sides, two beside. They reach down into the road,
// so each of them is in a trigger contact with the ground every step.
constexpr int SensorsPerCar = 5;
struct SensorPlace {
  Vector3 centre, size;
};
constexpr SensorPlace Sensors[SensorsPerCar] = {
    {{0, -0.4f, 5}, {2, 1.6f, 5}},      {{-2, -0.4f, 3}, {1.5f, 1.6f, 3}}, {{2, -0.4f, 3}, {1.5f, 1.6f, 3}},
    {{-2.2f, -0.4f, -1}, {1.2f, 1.6f, 4}}, {{2.2f, -0.4f, -1}, {1.2f, 1.6f, 4}}};

// Counts what its sensor tells, the least a sensor's owner does.
class SensorProbe : public Behaviour {
 public:
  int entered = 0, stayed = 0, exited = 0;
  void OnTriggerEnter(Collider*) override { ++entered; }
  void OnTriggerStay(Collider*) override { ++stayed; }
  void OnTriggerExit(Collider*) override { ++exited; }
};

void CountAllocations(benchmark::State& state, std::uint64_t allocs, std::uint64_t steps) {
  state.counters["allocations_per_step"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(std::max<std::uint64_t>(steps, 1)));
}

std::unique_ptr<Runtime> NewRuntime() {
  app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  return std::make_unique<Runtime>();
}

// The thread's own processor time: on a machine shared with other work it
// moves far less than the wall clock.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Time spent inside Bullet's own step (collision detection, the solver,
// integration), measured from its internal tick hooks; the rest of a step is
// the layer around it.
struct BulletClock {
  static inline double started = 0;
  static inline double seconds = 0;
  static void Attach(btDynamicsWorld& w) {
    w.setInternalTickCallback([](btDynamicsWorld*, btScalar) { started = ThreadSeconds(); }, nullptr, true);
    w.setInternalTickCallback([](btDynamicsWorld*, btScalar) { seconds += ThreadSeconds() - started; }, nullptr,
                              false);
  }
};

// Reports the mean step's processor time split into Bullet's simulation and the rest.
struct StepSplit {
  double total = 0, bulletAtStart = 0;
  std::uint64_t steps = 0, allocs = 0;
  double t0 = 0;
  std::uint64_t a0 = 0;
  void Begin() {
    a0 = bench_support::allocations.load();
    t0 = ThreadSeconds();
  }
  void End() {
    total += ThreadSeconds() - t0;
    allocs += bench_support::allocations.load() - a0;
    ++steps;
  }
  void Report(benchmark::State& state, int tiles = 1) {
    const double n = static_cast<double>(std::max<std::uint64_t>(steps, 1));
    const double bullet = BulletClock::seconds - bulletAtStart;
    state.counters["step_ms"] = total / n * 1e3;
    state.counters["bullet_ms"] = bullet / n * 1e3;
    state.counters["layer_ms"] = (total - bullet) / n * 1e3;
    state.counters["ms_per_tile"] = total / n * 1e3 / tiles;
    CountAllocations(state, allocs, steps);
  }
};

struct Street {
  std::unique_ptr<Runtime> rt = NewRuntime();
  std::vector<SensorProbe*> probes;

  explicit Street(int tiles = 1, bool sensors = false) {
    for (int tile = 0; tile < tiles; ++tile) {
      const Vector3 at = TileOffset(tile, tiles);
      auto* ground = rt->world().CreateObject("Ground");
      ground->transform()->SetPosition(at + Vector3(0, -0.5f, 0));
      ground->AddComponent<BoxCollider>()->size = Vector3(600, 1, 600);
      for (int i = 0; i < PropCount; ++i) {
        auto* o = rt->world().CreateObject("Prop");
        o->transform()->SetPosition(at + PropPosition(i));
        o->AddComponent<BoxCollider>();
        o->AddComponent<Rigidbody>()->mass = PropMass;
      }
      for (int i = 0; i < CarCount; ++i) {
        auto* o = rt->world().CreateObject("Car");
        o->transform()->SetPosition(at + CarPosition(i));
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
        if (!sensors) continue;
        for (const SensorPlace& p : Sensors) {
          auto* so = rt->world().CreateObject("Sensor", o->transform());
          so->SetLayer(Layers::NameToLayer("CollisionSensor"));
          so->transform()->SetLocalPosition(p.centre);
          auto* box = so->AddComponent<BoxCollider>();
          box->size = p.size;
          box->isTrigger = true;
          probes.push_back(so->AddComponent<SensorProbe>());
        }
      }
    }
    // One frame of one fixed step each: the frame is the step.
    for (int i = 0; i < 100; ++i) rt->Step(Time::fixedDeltaTime());
    BulletClock::Attach(physics::detail::PhysicsWorld::Current()->world());
  }

  void Queries(int tiles) {
    RaycastHit hit;
    for (int tile = 0; tile < tiles; ++tile) {
      const Vector3 at = TileOffset(tile, tiles);
      for (int q = 0; q < QueryCount; ++q)
        benchmark::DoNotOptimize(Physics::Raycast(at + QueryFrom(q), QueryDir, hit, QueryLength));
    }
  }
};

void RunStreet(benchmark::State& state, int tiles, bool sensors) {
  Street s(tiles, sensors);
  StepSplit split;
  split.bulletAtStart = BulletClock::seconds;
  for (auto _ : state) {
    split.Begin();
    s.Queries(tiles);
    s.rt->Step(Time::fixedDeltaTime());
    split.End();
  }
  split.Report(state, tiles);
  if (sensors) {
    std::uint64_t stays = 0;
    for (SensorProbe* p : s.probes) stays += static_cast<std::uint64_t>(p->stayed);
    state.counters["trigger_stays_per_step"] =
        static_cast<double>(stays) / static_cast<double>(std::max<std::uint64_t>(split.steps, 1));
  }
}

void BM_FixedStepOfABusyStreet(benchmark::State& state) { RunStreet(state, 1, false); }
BENCHMARK(BM_FixedStepOfABusyStreet)->Unit(benchmark::kMillisecond);

// The same street with 500 trigger sensors riding on its cars.
void BM_FixedStepOfABusyStreetWithSensors(benchmark::State& state) { RunStreet(state, 1, true); }
BENCHMARK(BM_FixedStepOfABusyStreetWithSensors)->Unit(benchmark::kMillisecond);

// The street side by side 1, 4 and 16 times: ms_per_tile stays flat when the
// cost grows with the work.
void BM_FixedStepOfATiledStreet(benchmark::State& state) { RunStreet(state, static_cast<int>(state.range(0)), false); }
BENCHMARK(BM_FixedStepOfATiledStreet)->Arg(1)->Arg(4)->Arg(16)->ArgName("tiles")->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the same street, straight on Bullet

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

// The exact ray against a box the engine uses, written on Bullet's types: the
// slab test in the box's frame; a start inside the box is no hit.
bool RayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& dir, float length,
            float& t) {
  const btVector3 o = pose.invXform(from);
  const btVector3 d = pose.getBasis().transpose() * dir;
  const btVector3 out = (o.absolute() - half);
  if (out.x() <= 0 && out.y() <= 0 && out.z() <= 0) return false;
  float tmin = -1e30f, tmax = 1e30f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (tmin < 0 || tmin > length) return false;
  t = tmin;
  return true;
}

// Bullet's broadphase walk of a ray, with each box (alone or the child of a
// compound) answered by the exact test, as the engine does for primitives.
struct ExactRay : btBroadphaseRayCallback {
  btVector3 from, dir;
  float length, best;
  const btCollisionObject* self = nullptr;
  const btCollisionObject* hit = nullptr;
  btVector3 hitPoint{0, 0, 0};

  ExactRay(const btVector3& a, const btVector3& b) : from(a), dir((b - a).normalized()), length((b - a).length()) {
    best = length;
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        Box(o, o->getWorldTransform() * compound->getChildTransform(i),
            static_cast<const btBoxShape*>(compound->getChildShape(i)));
    } else {
      Box(o, o->getWorldTransform(), static_cast<const btBoxShape*>(shape));
    }
    return true;
  }
  void Box(const btCollisionObject* o, const btTransform& pose, const btBoxShape* box) {
    float t = 0;
    if (RayBox(pose, box->getHalfExtentsWithMargin(), from, dir, best, t) && t < best) {
      best = t;
      hit = o;
      hitPoint = from + dir * t;
    }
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
    BulletClock::Attach(world);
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

  bool Ray(const btVector3& from, const btVector3& to, const btCollisionObject* self, float& fraction,
           btVector3& point) {
    ExactRay ray(from, to);
    ray.self = self;
    broadphase.rayTest(from, to, ray);
    if (!ray.hit) return false;
    fraction = ray.best / ray.length;
    point = ray.hitPoint;
    return true;
  }

  void StepWheels(float dt) {
    for (Wheel& w : wheels) {
      btRigidBody* car = w.car;
      const btTransform& t = car->getWorldTransform();
      const btVector3 up = t.getBasis().getColumn(1);
      const btVector3 origin = t * Bt(w.local);
      const btVector3 to = origin - up * (WheelTravel + WheelRadius);
      float fraction = 0;
      btVector3 point;
      if (!Ray(origin, to, car, fraction, point)) {
        w.extension = WheelTravel;
        continue;
      }
      const float ext = std::clamp(fraction * (WheelTravel + WheelRadius) - WheelRadius, 0.0f, WheelTravel);
      const float rate = (ext - w.extension) / dt;
      w.extension = ext;
      const float load = std::max(Spring * (0.5f * WheelTravel - ext) - Damper * rate, 0.0f);
      const btVector3 rel = point - car->getCenterOfMassPosition();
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
  StepSplit split;
  split.bulletAtStart = BulletClock::seconds;
  for (auto _ : state) {
    split.Begin();
    for (int q = 0; q < QueryCount; ++q) {
      const btVector3 from = Bt(QueryFrom(q)), to = Bt(QueryFrom(q) + QueryDir * QueryLength);
      float fraction = 0;
      btVector3 point;
      benchmark::DoNotOptimize(s.Ray(from, to, nullptr, fraction, point));
    }
    s.Step();
    split.End();
  }
  split.Report(state);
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

// A sector of 2,600 static boxes streamed into the city of 20,000, so many a
// step, the way a background load hands them over; then five seconds of play,
// then the sector unloaded at once. Each step is timed on its own: the worst
// step while it streams in, the worst and the median of the five seconds
// after, against the median step before it came, and the step that unloads it.
constexpr int SectorStatics = 2600;
constexpr int StepsAfter = 250;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_StreamingStaticsIntoTheCity(benchmark::State& state) {
  const int perStep = static_cast<int>(state.range(0));
  City c(20000);
  auto timedStep = [&] {
    c.Push();
    const double t0 = ThreadSeconds();
    c.rt->Step(Time::fixedDeltaTime());
    return (ThreadSeconds() - t0) * 1e3;
  };
  double worstIn = 0, worstAfter = 0, worstOut = 0;
  std::vector<double> before, after;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) before.push_back(timedStep());
    std::vector<SceneObject*> sector;
    // East of the city, on the same 6 m grid.
    for (int i = 0; i < SectorStatics; ++i) {
      auto* o = c.rt->world().CreateObject("SectorStatic");
      o->transform()->SetPosition(Vector3(460 + (i % 52) * 6.0f, 1, -150 + (i / 52) * 6.0f));
      o->AddComponent<BoxCollider>()->size = Vector3(2, 2, 2);
      sector.push_back(o);
      if ((i + 1) % perStep == 0 || i + 1 == SectorStatics) worstIn = std::max(worstIn, timedStep());
    }
    for (int i = 0; i < StepsAfter; ++i) {
      after.push_back(timedStep());
      worstAfter = std::max(worstAfter, after.back());
    }
    state.PauseTiming();
    const auto tree = physics::detail::CurrentFixedTreeStats();
    state.counters["tree_cost_vs_top_down"] = tree.cost / tree.topDownCost;
    state.counters["tree_depth"] = tree.depth;
    state.ResumeTiming();
    for (SceneObject* o : sector) World::Destroy(o);
    worstOut = std::max(worstOut, timedStep());
    for (int i = 0; i < 20; ++i) worstOut = std::max(worstOut, timedStep());
  }
  state.counters["steady_ms"] = Median(before);
  state.counters["worst_in_ms"] = worstIn;
  state.counters["worst_after_ms"] = worstAfter;
  state.counters["median_after_ms"] = Median(after);
  state.counters["worst_out_ms"] = worstOut;
}
BENCHMARK(BM_StreamingStaticsIntoTheCity)
    ->Arg(260)
    ->Arg(2600)
    ->ArgName("per_step")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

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
