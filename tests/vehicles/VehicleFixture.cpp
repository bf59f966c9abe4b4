/*
 * Builds the small world the vehicle tests run in and gives them helpers to act on it. SetUp
 * creates the managers first, then the static track, then the hero, and keeps the facade, the
 * event recorder and the hero for the tests. Cars come later through SpawnCar, which needs the
 * pool made in SetUp. Input is reached through static calls and not through the runtime, so it is
 * reset both before and after a test.
 */
#include "tests/vehicles/VehicleFixture.h"

#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Templates.h"
#include "player/FactionsManager.h"

namespace vehicles_test {

void VehicleFixture::SetUp() {
  engine::CrossPlatformInput::Reset();
  engine::CrossPlatformInput::RegisterAxis("Vertical");
  engine::CrossPlatformInput::RegisterAxis("Horizontal");
  engine::World& w = rt.world();
  w.CreateObject("PoolManager")->AddComponent<PoolManager>();
  auto* hub = w.CreateObject("GameEventManager")->AddComponent<GameEventManager>();
  w.CreateObject("FactionsManager")->AddComponent<FactionsManager>();
  facade = w.CreateObject("PlayerInteractionsManager")->AddComponent<PlayerInteractionsManager>();
  events = w.CreateObject("Events")->AddComponent<VehicleEvents>();
  hub->AddQuestReceiver(events, events);

  // The box is 1 m thick and centred at -0.5, so its top lies at y = 0. It runs from z = -150 to
  // 650, past the wall at 600.
  Box("Road", Vector3(0, -0.5f, 250), Vector3(60, 1, 800), "Terrain");
  Box("Wall", Vector3(0, 2, WallZ), Vector3(60, 4, 1), "SimpleStaticObject");
  // The basin: a floor 3 m below the road's level, and a water volume up to the road.
  Box("Basin Floor", PoolCentre + Vector3(0, -3.5f, 0), Vector3(12, 1, 12), "Terrain");
  engine::SceneObject* water = w.CreateObject("Water");
  water->SetLayer(engine::Layers::NameToLayer("Water"));
  water->transform()->SetPosition(PoolCentre + Vector3(0, 0.0f, 0));
  auto* volume = water->AddComponent<engine::BoxCollider>();
  volume->size = Vector3(12, 3, 12);
  // Centred 1.5 m down and 3 m tall, the volume fills y = -3 to 0, from the basin floor's top to
  // the road's level.
  volume->center = Vector3(0, -1.5f, 0);
  volume->isTrigger = true;

  engine::SceneObject* h = w.CreateObject("Hero");
  h->transform()->SetPosition(Vector3(20, 0, 0));
  hero = h->AddComponent<TestHero>();
  hero->Faction = Faction::Player;
  hero->Initialization(true);
  facade->SetPlayer(hero, hero);
}

void VehicleFixture::TearDown() { engine::CrossPlatformInput::Reset(); }

engine::SceneObject* VehicleFixture::Box(const std::string& name, const Vector3& centre, const Vector3& size,
                                         const std::string& layer) {
  engine::SceneObject* o = rt.world().CreateObject(name);
  o->SetLayer(engine::Layers::NameToLayer(layer));
  o->transform()->SetPosition(centre);
  // The size goes on the collider and the transform keeps its scale.
  o->AddComponent<engine::BoxCollider>()->size = size;
  return o;
}

DrivableCar* VehicleFixture::SpawnCar(const Vector3& at, float yawDegrees) {
  engine::SceneObject* o =
      PoolManager::Instance()->GetFromPool(engine::Templates::Get("Car"), at, engine::math::Euler(0, yawDegrees, 0));
  return o->GetComponent<DrivableCar>();
}

void VehicleFixture::SetAxes(float vertical, float horizontal) {
  engine::CrossPlatformInput::SetAxis("Vertical", vertical);
  engine::CrossPlatformInput::SetAxis("Horizontal", horizontal);
}

float VehicleFixture::ForwardSpeedKmh(const DrivableCar* car) const { return car->Speed(); }

}  // namespace vehicles_test
