// The scripted run: the hero walks backwards down Main Street to the car parked at its
// south end, takes it with the get-in key, drives it 100 m back up the street
// with W, brakes and gets out; the dump shows him on foot beside the car.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/reflect/Json.h"
#include "tests/testing/DumpJson.h"
#include "tests/testing/GameRun.h"

namespace {

using testing_support::FindComponent;
using testing_support::FindObject;

TEST(RideRun, TheHeroTakesTheParkedCarDrivesItUpMainStreetAndGetsOutBesideIt) {
  // Back south for 15 s (a sprint would run him forwards), stop beside the car, get-in key; W for 7 s, brake, get-in
  // key again.
  const auto run = testing_support::RunGame("ride", R"({ "events": [
    { "frame": 5, "key": "S", "down": true }, { "frame": 760, "key": "S", "down": false },
    { "frame": 800, "key": "Y", "down": true }, { "frame": 802, "key": "Y", "down": false },
    { "frame": 1120, "key": "W", "down": true }, { "frame": 1480, "key": "W", "down": false },
    { "frame": 1480, "key": "S", "down": true }, { "frame": 1570, "key": "S", "down": false },
    { "frame": 1620, "key": "Y", "down": true }, { "frame": 1622, "key": "Y", "down": false } ] })",
                                            1820);
  ASSERT_EQ(run.exitCode, 0) << run.command;
  const engine::Json& dump = run.dump;

  const engine::Json* hero = FindObject(dump, "Player");
  ASSERT_TRUE(hero) << "the hero is no longer under the car";
  const engine::Json* player = FindComponent(*hero, "Player");
  ASSERT_TRUE(player);
  EXPECT_TRUE((*player)["enabled"].get<bool>()) << "the hero has his controls back";

  // The car that moved: the others stand south of the start or far west of Main Street.
  const engine::Json* car = nullptr;
  for (const auto& o : dump["objects"])
    if (o["path"] == "Car(Clone)" && o["position"][2].get<float>() > 0 && std::abs(o["position"][0].get<float>()) < 10)
      car = &o;
  ASSERT_TRUE(car) << "no car north of the street's south end";
  const auto& c = (*car)["position"];
  const auto& h = (*hero)["position"];
  EXPECT_GE(c[2].get<float>() - (-52.0f), 100) << "driven 100 m up the street";
  EXPECT_NEAR(c[0].get<float>(), -1.8f, 1.0f) << "along Main Street";
  const float apart = std::hypot(h[0].get<float>() - c[0].get<float>(), h[2].get<float>() - c[2].get<float>());
  EXPECT_LT(apart, 3.0f) << "the hero stands beside the car";
  EXPECT_GT(apart, 1.0f) << "and not inside it";
  EXPECT_NEAR(h[1].get<float>(), 0, 0.2f) << "on the street";

  const engine::Json* facade = FindObject(dump, "PlayerInteractionsManager");
  ASSERT_TRUE(facade);
  const engine::Json* f = FindComponent(*facade, "PlayerInteractionsManager");
  ASSERT_TRUE(f);
  EXPECT_FALSE((*f)["fields"]["inVehicle"].get<bool>());
  EXPECT_FALSE((*f)["fields"]["sitInVehicle"].get<bool>());

  const engine::Json* onFoot = FindObject(dump, "GameCamera/ThirdPerson");
  const engine::Json* vehicle = FindObject(dump, "GameCamera/Vehicle");
  const engine::Json* rig = FindObject(dump, "GameCamera/CameraManager");
  ASSERT_TRUE(onFoot && vehicle && rig);
  EXPECT_TRUE((*onFoot)["active"].get<bool>()) << "the camera is back in the on-foot mode";
  EXPECT_FALSE((*vehicle)["active"].get<bool>());
  EXPECT_EQ((*FindComponent(*rig, "CameraManager"))["fields"]["CameraTarget"]["$object"], "Player");
}

}  // namespace
