// The traffic manager's road graphs: read 10 s after creation, filed by
// sector, a missing or broken map reported, the nearest sidewalk point looked
// up in the position's own sector only.
#include <gtest/gtest.h>

#include "engine/object/SceneObject.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/Testing.h"
#include "world/SectorManager.h"
#include "world/TrafficManager.h"

namespace {

using engine::Vector3;

// Every test gets its own runtime and log capture, so neither objects nor logged errors carry over
// between tests.
class Manager : public ::testing::Test {
 protected:
  engine::Runtime rt;
  testing_support::LogCapture log;
  TrafficManager* Make(const std::string& vehicle, const std::string& pedestrian) {
    engine::SceneObject* o = rt.world().CreateObject("TrafficManager");
    // The object is off while the two map names are filled in, so the manager is first enabled
    // with both in place.
    o->SetActive(false);
    auto* m = o->AddComponent<TrafficManager>();
    m->SerializedMapForVehicle = vehicle;
    m->SerializedMapForPedestrian = pedestrian;
    o->SetActive(true);
    return m;
  }
};

TEST_F(Manager, ReadsTheShippedMapsTenSecondsAfterCreationAndFilesThemBySector) {
  rt.world().CreateObject("Grid")->AddComponent<SectorManager>()->transform()->SetPosition(Vector3(250, 0, -250));
  TrafficManager* m = Make("roads/SerializedMapForVehicle", "roads/SerializedMapForPedestrian");
  // The checks sit on both sides of the ten seconds: nothing is loaded at 9.5 s, everything at
  // 10.5 s.
  rt.StepSeconds(9.5f);
  EXPECT_FALSE(m->GraphsLoaded());
  EXPECT_TRUE(m->listRoadPoints().empty());
  rt.StepSeconds(1);
  ASSERT_TRUE(m->GraphsLoaded());
  EXPECT_GT(m->listRoadPoints().size(), 100u);
  EXPECT_GT(m->listPointsSidewalk().size(), 100u);
  // The sector lists must add up to the full list: a point left out of every sector would make the
  // sum fall short.
  size_t filed = 0;
  for (const auto& [sector, points] : m->sectorToRoadPoints()) filed += points.size();
  EXPECT_EQ(filed, m->listRoadPoints().size());
  EXPECT_GT(m->sectorToRoadPoints().size(), 10u);
}

TEST_F(Manager, AMissingMapIsLoggedAndLeavesItsGraphEmpty) {
  // An empty name and a name without a map behind it are both reported as missing, and loading
  // still counts as successful.
  TrafficManager* m = Make("", "roads/NoSuchMap");
  // Calling the loader directly avoids stepping through the ten-second wait.
  EXPECT_TRUE(m->LoadRoadGraphs());
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Missing SerializedMapForVehicle"));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Missing SerializedMapForPedestrian"));
  EXPECT_TRUE(m->listRoadPoints().empty());
  EXPECT_EQ(m->FindClosestPedestrianPoint(Vector3(0)), nullptr);
}

TEST_F(Manager, TheNearestSidewalkPointIsLookedForInTheOwnSectorOnly) {
  rt.world().CreateObject("Grid")->AddComponent<SectorManager>();  // 10 x 10 sectors of 100 m round the origin
  TrafficManager* m = Make("", "");
  // With this flag set the sidewalk graph comes from the list filled below, so the empty map names
  // do not matter here.
  m->usePedestrainPointsList = true;
  for (float x : {1.0f, 60.0f}) {
    m->PedestrainPointsList.push_back(std::make_shared<RoadPoint>());
    m->PedestrainPointsList.back()->SetPosition(Vector3(x, 0, 50));
  }
  m->LoadRoadGraphs();
  ASSERT_EQ(m->listPointsSidewalk().size(), 2u);
  // The point at x = 1 is only 2 away, but with sectors of 100 round the origin a border runs
  // along x = 0, so the lookup finds nothing.
  EXPECT_EQ(m->FindClosestPedestrianPoint(Vector3(-1, 0, 50)), nullptr);  // just across the border
  EXPECT_EQ(m->FindClosestPedestrianPoint(Vector3(20, 0, 50)), m->listPointsSidewalk()[0]);
  // Both points share this sector. The offsets are 44 and 40 to the first (about 59.5) and 15 and
  // 40 to the second (about 42.7), so the second wins.
  EXPECT_EQ(m->FindClosestPedestrianPoint(Vector3(45, 0, 90)), m->listPointsSidewalk()[1]);
}

// Both nodes hang under the manager. An old link carries no line width, so the converted one gets
// 0.
TEST_F(Manager, ProblemFixerTurnsOldLinksIntoNodeLinks) {
  TrafficManager* m = Make("", "");
  auto* a = rt.world().CreateObject("A", m->transform())->AddComponent<Node>();
  auto* b = rt.world().CreateObject("B", m->transform())->AddComponent<Node>();
  a->Links = {b};
  m->ProblemFixer();
  ASSERT_EQ(a->NodeLinks.size(), 1u);
  EXPECT_EQ(a->NodeLinks[0].Link.Get(), b);
  EXPECT_EQ(a->NodeLinks[0].SpacerLineWidth, 0);
}

}  // namespace

namespace {
TEST_F(Manager, ABrokenMapStopsTheStartUpWithTheMapNamed) {
  // This name leads to the city description, which exists but is no road map. Unlike a missing
  // map, it makes loading return false.
  TrafficManager* m = Make("city/City", "");
  EXPECT_FALSE(m->LoadRoadGraphs());
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "SerializedMapForVehicle (city/City)"));
  EXPECT_FALSE(m->GraphsLoaded());
}
}  // namespace
