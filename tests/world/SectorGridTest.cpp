// The sector grid around the viewer and the stash that switches the city's
// objects by sector.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/Testing.h"
#include "world/PseudoDynamicObject.h"
#include "world/SectorManager.h"
#include "world/StashManager.h"

namespace {

using engine::Vector3;

// Stands a tagged camera on a grid of 10 by 10 sectors, moves it and checks which sectors switch
// on and off. The grid spans -500 to 500 on x and z in squares of 100, and a sector's number is
// row along z times 10 plus column along x. SectorStatusUpdate() compares the viewer with its last
// state and calls the listeners, whose sets are recorded here per call. The stash tests build on
// the same viewer and grid to see props follow their sectors.
class Grid : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::SceneObject* viewer = nullptr;
  SectorManager* grid = nullptr;
  std::vector<std::vector<int>> activated, deactivated;

  engine::SceneObject* MakeCamera(const char* name, Vector3 at) {
    engine::SceneObject* o = rt.world().CreateObject(name);
    // No test hands the viewer to the manager; the tag is how it finds the camera, which Make()
    // therefore creates first.
    o->SetTag("MainCamera");
    o->transform()->SetPosition(at);
    o->AddComponent<engine::Camera>();
    return o;
  }
  // The manager at the world origin with the defaults, the viewer standing at `at`.
  void Make(Vector3 at) {
    viewer = MakeCamera("Viewer", at);
    grid = rt.world().CreateObject("SectorManager")->AddComponent<SectorManager>();
    // The listeners are added after the manager, so the starting set is not recorded and the first
    // entry belongs to the first move.
    grid->AddOnActivateListener([this](std::span<const int> s) { activated.emplace_back(s.begin(), s.end()); });
    grid->AddOnDeactivateListener([this](std::span<const int> s) { deactivated.emplace_back(s.begin(), s.end()); });
  }
  // Speed comes from the distance between two refreshes, so the length of the jump also decides
  // whether extra sectors join.
  void MoveAndRefresh(Vector3 to) {
    viewer->transform()->SetPosition(to);
    grid->SectorStatusUpdate();
  }
  static std::set<int> Set(const std::vector<int>& v) { return {v.begin(), v.end()}; }
};

struct SectorCase {
  const char* name;
  Vector3 at;
  int sector;
  // Set apart from the sector because the far edge gives -1 without the log line that a point west
  // of the grid causes.
  bool logged;
};

class SectorOf : public Grid, public ::testing::WithParamInterface<SectorCase> {};

TEST_P(SectorOf, APositionFallsInItsSectorOrOffTheGrid) {
  Make(Vector3(0, 0, 0));
  testing_support::LogCapture logs;
  EXPECT_EQ(grid->GetSector(GetParam().at), GetParam().sector);
  EXPECT_EQ(logs.Contains(engine::log::Level::Error, "Out of sector net"), GetParam().logged);
}

// (-499 + 500) / 100 falls in row and column 0, (499 + 500) / 100 in 9, which makes 99. At x = 500
// the column would be 10, one past the last.
INSTANTIATE_TEST_SUITE_P(Grid, SectorOf,
                         ::testing::Values(SectorCase{"SouthWestCorner", {-499, 0, -499}, 0, false},
                                           SectorCase{"NorthEastCorner", {499, 0, 499}, 99, false},
                                           SectorCase{"WestOfTheGrid", {-501, 0, 0}, -1, true},
                                           SectorCase{"OnTheFarEdge", {500, 0, 0}, -1, false},
                                           SectorCase{"HeightIsIgnored", {5, 900, 5}, 55, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grid, NeighboursComeInTheirOrderWithTheCentreLast) {
  Make(Vector3(0, 0, 0));
  EXPECT_EQ(grid->GetAroundSectors(0), (std::vector<int>{10, 1, 11, 0}));
  EXPECT_EQ(grid->GetAroundSectors(5).size(), 6u);
  // Column by column from the west: 44, 54, 64, then 45, 65, then 46, 56, 66, with the centre held
  // back to the end. A corner has 4 entries and an edge sector 6, as squares off the grid are left
  // out.
  EXPECT_EQ(grid->GetAroundSectors(55), (std::vector<int>{44, 54, 64, 45, 65, 46, 56, 66, 55}));
  EXPECT_TRUE(grid->GetAroundSectors(-1).empty());
  EXPECT_TRUE(grid->GetAroundSectors(100).empty());
  // Ten is one past the last index; it must not run over into a neighbouring row.
  EXPECT_EQ(grid->SectorByCoords(10, 0), -1);
  EXPECT_FLOAT_EQ(grid->DistanceInSectors(0, 11), std::sqrt(2.f));
  EXPECT_EQ(grid->GetSectorCenter(55), Vector3(50, 0, 50));
}

TEST_F(Grid, WalkingIntoTheNextSectorSwapsOneColumnAndTellsTheListeners) {
  Make(Vector3(99.5f, 0, 50));
  EXPECT_EQ(grid->ViewerSector(), 55);
  EXPECT_EQ(grid->GetAllActiveSectors().size(), 10u) << "the viewer's sector twice";
  // One metre moves the viewer from column 5 to 6. The block now covers columns 5 to 7, so column
  // 7 comes on, column 4 goes off and the two shared columns are not reported.
  MoveAndRefresh(Vector3(100.5f, 0, 50));
  ASSERT_EQ(activated.size(), 1u);
  EXPECT_EQ(Set(activated[0]), (std::set<int>{47, 57, 67}));
  EXPECT_EQ(Set(deactivated[0]), (std::set<int>{44, 54, 64}));
  EXPECT_EQ(grid->ViewerSector(), 56);
  MoveAndRefresh(Vector3(101, 0, 50));
  EXPECT_EQ(activated.size(), 1u) << "no change inside a sector";
}

TEST_F(Grid, ADriverFastAlongXGetsTheBlockAheadToo) {
  Make(Vector3(-10, 0, 50));
  MoveAndRefresh(Vector3(10, 0, 50));  // 20 m/s over the first second
  EXPECT_TRUE(grid->IsExtraSectors());
  EXPECT_FLOAT_EQ(grid->DynamicSectorSize(), 200);
  // The block around 55 has 9 sectors and the column ahead, 47, 57 and 67, adds 3.
  EXPECT_EQ(grid->ActiveSectors().size(), 12u);
  EXPECT_TRUE(Set(grid->ActiveSectors()).count(67));
}

TEST_F(Grid, ADiagonalDriverGetsTheBlockAroundTheDiagonalSector) {
  Make(Vector3(-10, 0, -10));
  MoveAndRefresh(Vector3(10, 0, 10));
  const std::set<int> s = Set(grid->ActiveSectors());
  for (int n : grid->GetAroundSectors(66)) EXPECT_TRUE(s.count(n)) << n;
  // The blocks around 55 and 66 hold 9 sectors each and share 55, 56, 65 and 66, so 9 + 9 - 4 =
  // 14.
  EXPECT_EQ(s.size(), 14u);
}

TEST_F(Grid, SpeedingUpInsideOneSectorKeepsTheSetUntilTheNextSector) {
  Make(Vector3(20, 0, 50));
  const std::vector<int> before = grid->ActiveSectors();
  // Both positions lie in sector 55. The speed of 20 m/s raises the spawn distance, but the active
  // set is rebuilt on a change of sector.
  MoveAndRefresh(Vector3(40, 0, 50));
  EXPECT_EQ(grid->ActiveSectors(), before);
  EXPECT_FLOAT_EQ(grid->DynamicSectorSize(), 200) << "the spawn distance changes at once";
  EXPECT_TRUE(activated.empty());
}

TEST_F(Grid, AViewerOffTheGridHasNoActiveSectors) {
  Make(Vector3(0, 0, 0));
  MoveAndRefresh(Vector3(900, 0, 0));
  EXPECT_EQ(grid->ViewerSector(), -1);
  EXPECT_TRUE(grid->ActiveSectors().empty());
  EXPECT_FALSE(grid->IsInActiveSector(Vector3(0, 0, 0)));
  // Both positions have sector -1, and equal sectors count as active even with an empty set.
  EXPECT_TRUE(grid->IsInActiveSector(Vector3(950, 0, 0))) << "both off the grid";
  ASSERT_EQ(deactivated.size(), 1u);
  EXPECT_EQ(deactivated[0].size(), 9u);
}

TEST_F(Grid, TheViewerFollowsTheMainCameraWhenItIsReplaced) {
  Make(Vector3(0, 0, 0));
  engine::World::Destroy(viewer);
  // The step carries out the destruction, so the refresh below has to find the new camera by its
  // tag.
  rt.Step();
  viewer = MakeCamera("New Viewer", Vector3(250, 0, 250));
  grid->SectorStatusUpdate();
  EXPECT_EQ(grid->ViewerSector(), grid->GetSector(Vector3(250, 0, 250)));
}

// Instance() throws when no manager is registered, while TryInstance() gives null. The spare does
// not displace the first manager, and once both are destroyed the slot is free for the next one.
TEST_F(Grid, RegistrationEndsWithTheManagerAndASecondOneTakesOver) {
  EXPECT_THROW(SectorManager::Instance(), std::runtime_error);
  Make(Vector3(0, 0, 0));
  SectorManager* spare = rt.world().CreateObject("Spare")->AddComponent<SectorManager>();
  EXPECT_EQ(&SectorManager::Instance(), grid) << "the first one registers";
  engine::World::Destroy(grid->gameObject());
  engine::World::Destroy(spare->gameObject());
  rt.Step();
  EXPECT_EQ(SectorManager::TryInstance(), nullptr);
  try {
    SectorManager::Instance();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "SectorManager is not initialized");
  }
  SectorManager* next = rt.world().CreateObject("Next")->AddComponent<SectorManager>();
  EXPECT_EQ(SectorManager::TryInstance(), next);
}

// The stash: props under the city's root and the kinds it manages, switched by sector.
class Stash : public Grid {
 protected:
  engine::SceneObject* root = nullptr;
  StashManager* stash = nullptr;

  // Parented to the city root and given a PseudoDynamicObject, so that the gathering picks it up.
  engine::SceneObject* PropAt(Vector3 at) {
    engine::SceneObject* o = rt.world().CreateObject("Prop", root->transform());
    o->transform()->SetPosition(at);
    o->AddComponent<engine::BoxCollider>();
    o->AddComponent<PseudoDynamicObject>();
    return o;
  }
  // The grid comes first, so a sector manager is registered before the stash starts. The holder
  // stays inactive until a test has placed its props.
  void SetUp() override {
    Make(Vector3(50, 0, 50));  // sector 55
    root = rt.world().CreateObject("City");
    engine::SceneObject* holder = rt.world().CreateObject("SectorManager Stash");
    holder->SetActive(false);  // filled before it starts, as the builder does
    stash = holder->AddComponent<StashManager>();
    holder->AddComponent<StashHelper>();
    stash->RootCity.Reset(root);
  }
};

TEST_F(Stash, PropsAheadComeOnAndPropsBehindGoOffAndADestroyedOneIsPassedOver) {
  engine::SceneObject* here = PropAt(Vector3(50, 0, 50));     // 55
  engine::SceneObject* east = PropAt(Vector3(250, 0, 50));    // 57
  engine::SceneObject* west = PropAt(Vector3(-50, 0, 50));    // 54
  engine::SceneObject* gone = PropAt(Vector3(-60, 0, 40));    // 54
  engine::SceneObject* offGrid = PropAt(Vector3(800, 0, 0));  // -1
  // Called by name through the registry, which also proves that the method is registered under
  // that name.
  ASSERT_TRUE(engine::reflect::Registry::Invoke(stash->gameObject()->GetComponent<StashHelper>(), "UpdateObjects"));
  EXPECT_EQ(stash->ObjectsToManage.size(), 5u);
  stash->UpdateObjects();
  EXPECT_EQ(stash->ObjectsToManage.size(), 5u) << "a second gathering adds nothing twice";
  stash->gameObject()->SetActive(true);
  rt.Step();
  EXPECT_TRUE(here->activeSelf());
  EXPECT_TRUE(west->activeSelf());
  EXPECT_FALSE(east->activeSelf());
  EXPECT_FALSE(offGrid->activeSelf());
  // Starting the stash empties the list: the props are now filed by sector, with west and gone
  // both under 54.
  EXPECT_TRUE(stash->ObjectsToManage.empty());
  EXPECT_EQ(stash->ObjectsIn(54).size(), 2u);
  engine::World::Destroy(gone);
  rt.Step();
  // From 56 the block covers columns 5 to 7: 57 comes on, 54 goes off and 55 stays. The destroyed
  // prop is still filed under 54, so switching that sector off must pass over it.
  MoveAndRefresh(Vector3(150.5f, 0, 50));  // into 56 at walking pace over the refresh
  EXPECT_TRUE(east->activeSelf());
  EXPECT_FALSE(west->activeSelf());
  EXPECT_TRUE(here->activeSelf());
  EXPECT_FALSE(offGrid->activeSelf());
}

TEST_F(Stash, ASecondSceneLoadLeavesNoDestroyedManagerRegistered) {
  stash->gameObject()->SetActive(true);
  EXPECT_EQ(StashManager::Instance(), stash);
  engine::World::Destroy(stash->gameObject());
  engine::World::Destroy(grid->gameObject());
  rt.Step();
  EXPECT_EQ(SectorManager::TryInstance(), nullptr);
  // Unlike SectorManager::Instance(), this one gives null when nothing is registered.
  EXPECT_EQ(StashManager::Instance(), nullptr);
}

}  // namespace
