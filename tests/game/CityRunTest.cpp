// The scripted run through the city: from the block the hero is teleported
// in hops over the sector borders to the port. There the sectors around him
// are live: the props ahead stand on, those behind him are off, and the
// block's parked cars have gone back to the pool; teleported home, the spots
// park new cars.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/reflect/Json.h"
#include "tests/testing/DumpJson.h"
#include "tests/testing/GameRun.h"

namespace {

using engine::Json;
using testing_support::FindComponent;
using testing_support::FindObject;

// Hops of a few seconds each: 72 (the block) -> 74 -> 75 -> 87 -> 88 (the port's quay).
const char* const kToThePort = R"(
  { "frame": 120, "teleport": [150, 0, 30] },
  { "frame": 240, "teleport": [300, 0, 30] },
  { "frame": 360, "teleport": [450, 0, 80] },
  { "frame": 480, "teleport": "Port South Quay" })";

struct Props {
  std::map<int, int> on, off;  // by sector
};

Props PropsOf(const Json& dump) {
  Props p;
  for (const Json& o : dump["objects"]) {
    const std::string path = o["path"];
    if (path.rfind("Generated City/Sector ", 0) != 0 || !FindComponent(o, "PseudoDynamicObject")) continue;
    const int sector = std::stoi(path.substr(22, path.find('/', 15) - 22));
    ++(o["active"].get<bool>() ? p.on : p.off)[sector];
  }
  return p;
}

const Json& Grid(const Json& dump) {
  const Json* o = FindObject(dump, "SectorManager");
  EXPECT_TRUE(o);
  return (*FindComponent(*o, "SectorManager"))["fields"];
}

// Parked cars standing on the block's streets, out of the pool.
int ParkedCarsOnTheBlock(const Json& dump) {
  int n = 0;
  for (const Json& o : dump["objects"])
    if (o["path"] == "Car(Clone)" && o["active"].get<bool>() && std::abs(o["position"][0].get<float>()) < 60 &&
        std::abs(o["position"][2].get<float>()) < 60)
      ++n;
  return n;
}

TEST(CityRun, AtThePortTheSectorsAroundHimAreLiveAndTheBlocksParkedCarsArePooled) {
  const auto run = testing_support::RunGame("city-port", std::string(R"({ "events": [)") + kToThePort + "] }", 1300);
  ASSERT_EQ(run.exitCode, 0) << run.command;
  const Json& grid = Grid(run.dump);
  EXPECT_EQ(grid["viewerSector"], 88);
  const Json* hero = FindObject(run.dump, "Player");
  ASSERT_TRUE(hero);
  EXPECT_NEAR((*hero)["position"][0].get<float>(), 570, 2) << "on the quay";
  EXPECT_NEAR((*hero)["position"][2].get<float>(), 129, 2);

  const Props props = PropsOf(run.dump);
  EXPECT_GT(props.on.count(88) + props.on.count(87), 0u) << "the props around him stand on";
  EXPECT_EQ(props.on.count(73), 0u) << "the props by the block are off";
  EXPECT_GT(props.off.count(73), 0u);
  for (const auto& [sector, n] : props.on) {
    const int dx = std::abs(sector % 10 - 8), dz = std::abs(sector / 10 - 8);
    EXPECT_LE(std::max(dx, dz), 1) << "sector " << sector << " is lit far from the viewer";
  }
  EXPECT_EQ(ParkedCarsOnTheBlock(run.dump), 0) << "two sectors away, the block's cars went back to the pool";
  for (const char* spot : {"Parked Cars/Main Street South", "Parked Cars/Main Street West Kerb", "Parked Cars/Cross Street West"}) {
    const Json* s = FindObject(run.dump, spot);
    ASSERT_TRUE(s) << spot;
    EXPECT_FALSE((*s)["active"].get<bool>()) << spot << " is stashed";
  }
}

TEST(CityRun, BackOnTheBlockTheSpotsParkTheirCarsAgain) {
  const auto run = testing_support::RunGame(
      "city-return", std::string(R"({ "events": [)") + kToThePort + R"(, { "frame": 1200, "teleport": [0, 0, 0] } ] })",
      1500);
  ASSERT_EQ(run.exitCode, 0) << run.command;
  EXPECT_EQ(Grid(run.dump)["viewerSector"], 72);
  EXPECT_EQ(ParkedCarsOnTheBlock(run.dump), 3) << "every spot of the block has its car again";
  const Props props = PropsOf(run.dump);
  EXPECT_EQ(props.on.count(88), 0u) << "the port's props are off behind him";
  EXPECT_GT(props.on.count(73), 0u);
}

}  // namespace
