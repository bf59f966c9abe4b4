#pragma once
// A runtime with the pool, the quest hub and the player facade, and a test
// track: a flat road running north, a wall across it far ahead, and a pool of
// water beside it. Cars come from data/templates/Car.json through the pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/HitEntity.h"
#include "core/PoolManager.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/runtime/Runtime.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"
#include "quests/GameEventManager.h"
#include "tests/player/TempPrefs.h"
#include "vehicles/CarController.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/VehicleStatus.h"

namespace vehicles_test {

using engine::Vector3;

// The hero as the vehicles see him: a hit entity behind the player facade.
class TestHero : public HitEntity, public PlayerCharacter {
 public:
  StatsManager stats;
  int drownings = 0;
  void AddHealth(float amount) override { Health.Change(amount); }
  StatsManager& Stats() override { return stats; }
  void UpdateStats() override {}
  void Drowning(float, float) override { ++drownings; }
};

// Records the vehicle reports reaching the quest hub, and whether the
// controller had taken over when the get-in report came.
class VehicleEvents : public engine::Behaviour, public IEvent {
 public:
  std::vector<std::string> reports;
  bool controllerReadyAtGetIn = false;
  void NpcKilledEvent(const Vector3&, Faction, HitEntity*, HitEntity*) override { reports.push_back("Killed"); }
  void GetLevelEvent(int) override {}
  void GetIntoVehicleEvent(DrivableVehicle* v) override {
    reports.push_back("GetInto");
    controllerReadyAtGetIn = v->Controller() && v->Controller()->Initialized();
  }
  void GetOutVehicleEvent(DrivableVehicle*) override { reports.push_back("GetOut"); }
  void VehicleDrawingEvent(DrivableVehicle*) override { reports.push_back("Drowning"); }
  int Count(const std::string& r) const { return static_cast<int>(std::count(reports.begin(), reports.end(), r)); }
};

class VehicleFixture : public ::testing::Test {
 protected:
  static constexpr float WallZ = 600;
  // The water: a 12 x 12 m basin, 3 m deep, west of the road.
  static inline const Vector3 PoolCentre{-40, 0, 0};

  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  PlayerInteractionsManager* facade = nullptr;
  VehicleEvents* events = nullptr;
  TestHero* hero = nullptr;

  void SetUp() override;
  void TearDown() override;

  engine::SceneObject* Box(const std::string& name, const Vector3& centre, const Vector3& size,
                           const std::string& layer);
  DrivableCar* SpawnCar(const Vector3& at, float yawDegrees = 0);
  void SetAxes(float vertical, float horizontal);
  float ForwardSpeedKmh(const DrivableCar* car) const;
  engine::Rigidbody* Body(const DrivableCar* car) const { return car->MainRigidbody(); }
  CarController* Controller(const DrivableCar* car) const { return dynamic_cast<CarController*>(car->Controller()); }
};

}  // namespace vehicles_test
