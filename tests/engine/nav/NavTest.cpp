/*
 * Bakes small box scenes and checks what the navigation calls give back: paths, nearest points,
 * raycasts, area costs, agents, carving, the bake cache and the settings file. A scene has to be
 * baked before it can be queried, and agents then need frames to run before they move. The mesh,
 * the area costs and the data path are reached through static calls, so they are shared state.
 * Tests that swap the data path put it back, and the cache test clears its folder first. Expected
 * numbers follow from the box sizes, with tolerances for the grid the mesh is cut from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/Application.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "tests/engine/nav/NavFixture.h"
#include "tests/testing/Testing.h"

namespace nav_test {

using namespace engine;

TEST_F(NavTest, PathGoesAroundTheWall) {
  Yard();
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  // Start, at least one turn, and end; two corners would mean a straight line through the wall.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(path.corners.front().x, -10, 0.3f);
  EXPECT_NEAR(path.corners.back().x, 10, 0.3f);
  // Around the end of the wall, with the agent's radius to spare: 2 x sqrt(10^2 + 5.5^2).
  EXPECT_NEAR(path.Length(), 2 * std::sqrt(100 + 5.5f * 5.5f), 0.8f);
  for (auto& c : path.corners) EXPECT_FALSE(InWall(c));
}

// The calls differ in what true means: SamplePosition found a point, CalculatePath found a route,
// but Raycast was stopped by an edge.
TEST_F(NavTest, QueriesOffTheMeshAndAcrossEdges) {
  Yard();
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  NavMeshHit hit;
  // The point hangs 3 m above the ground, so a reach of 5 finds the mesh and a reach of 1 does
  // not.
  ASSERT_TRUE(NavMesh::SamplePosition(Vector3(5, 3, 5), hit, 5, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 0, 0.25f);
  // The mask is a single bit at the area's index, the same form that the queries take.
  EXPECT_EQ(hit.mask, 1 << NavMesh::GetAreaFromName("Walkable"));
  EXPECT_FALSE(NavMesh::SamplePosition(Vector3(5, 3, 5), hit, 1, NavMesh::AllAreas));
  // The yard ends at x = 20, so the nearest ground is 80 m away.
  EXPECT_FALSE(NavMesh::SamplePosition(Vector3(100, 0, 0), hit, 5, NavMesh::AllAreas));
  // Straight through the wall: stopped at its face, less the agent's radius.
  ASSERT_TRUE(NavMesh::Raycast(Vector3(-10, 0, 0), Vector3(10, 0, 0), hit, NavMesh::AllAreas));
  // The wall's face is at x = -0.5 and the mesh stops an agent's radius before it, near -1.
  EXPECT_NEAR(hit.position.x, -1.0f, 0.3f);
  // The normal points back towards where the ray came from.
  EXPECT_NEAR(hit.normal.x, -1, 0.05f);
  // At z = 8 the ray passes the end of the wall at z = 5, so nothing stops it.
  EXPECT_FALSE(NavMesh::Raycast(Vector3(-10, 0, 8), Vector3(10, 0, 8), hit, NavMesh::AllAreas));
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(100, 0, 0), NavMesh::AllAreas, path));
  // An end far off the mesh makes the path invalid, and the status is written even though the call
  // fails.
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
}

// Dry land on both sides of a water channel that spans the whole yard.
class AreaTest : public NavTest {
 protected:
  // The slabs meet without gaps: land from x = -20 to -2, water from -2 to 2, land again to 20.
  // There is no dry way across.
  void SetUp() override {
    Box("West", Vector3(-11, -0.5f, 0), Vector3(18, 1, 40));
    Box("East", Vector3(11, -0.5f, 0), Vector3(18, 1, 40));
    Box("Channel", Vector3(0, -0.5f, 0), Vector3(4, 1, 40))->AddComponent<NavMeshModifier>()->area = "Water";
    ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  }
};

TEST_F(AreaTest, APathAcrossAnExcludedAreaIsNotFound) {
  const int water = NavMesh::GetAreaFromName("Water");
  // The index is used as a shift below, so the test stops here if the area is unknown.
  ASSERT_GE(water, 0);
  EXPECT_EQ(NavMesh::GetAreaFromName("Lava"), -1);
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  // The return value is left unchecked, because a path that stops short may be reported as found;
  // the status decides.
  NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), ~(1 << water), path);
  EXPECT_NE(path.status, NavMeshPathStatus::PathComplete);
  // Either no corners at all, or a path that ends on the west shore. The water starts at x = -2,
  // and half a metre is allowed for the grid.
  if (!path.corners.empty()) {
    EXPECT_LT(path.corners.back().x, -1.5f);
  }
  // Walking the full path on dry land only stops at the water's edge and says where.
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  NavMeshHit hit;
  // The path itself crosses the water; the mask given here is applied again while walking along
  // it.
  EXPECT_TRUE(NavMesh::SamplePathPosition(path, ~(1 << water), 50, hit));
  EXPECT_EQ(hit.mask, 1 << water);
  EXPECT_LT(hit.position.x, -1.5f);
  // Five metres from x = -10 ends well before the water, so the distance runs out first and the
  // result is false.
  EXPECT_FALSE(NavMesh::SamplePathPosition(path, NavMesh::AllAreas, 5, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-4f);
  EXPECT_TRUE(NavMesh::SamplePathPosition(path, NavMesh::AllAreas, 50, hit));  // the path ran out
}

TEST_F(AreaTest, AreaCostsSteerPathsAround) {
  const int water = NavMesh::GetAreaFromName("Water");
  NavMeshPath path;
  // Along the channel's edge: expensive water makes the path keep to the shore.
  NavMesh::SetAreaCost(water, 50);
  // Both ends lie half a metre from the water at x = -2, so a small drift of the path would put it
  // in the channel.
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-2.5f, 0, -15), Vector3(-2.5f, 0, 15), NavMesh::AllAreas, path));
  for (auto& c : path.corners) EXPECT_LT(c.x, -1.9f);
  EXPECT_EQ(NavMesh::GetAreaCost(water), 50);
  // A value below 1 is accepted but stored as 1, which the next check reads back.
  NavMesh::SetAreaCost(water, 0.1f);
  EXPECT_EQ(NavMesh::GetAreaCost(water), 1) << "costs below one would break the search";
}

// Built by hand rather than with the fixture's Agent, so the component's own default radius and
// speed are what is tested.
TEST_F(NavTest, AgentWalksAroundAnObstacleToItsDestination) {
  Yard();
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  SceneObject* o = rt.world().CreateObject("Walker");
  o->transform()->SetPosition(Vector3(-10, 0, 0));
  auto* agent = o->AddComponent<NavMeshAgent>();
  ASSERT_TRUE(agent->SetDestination(Vector3(10, 0, 0)));
  // No frame has run yet: SetDestination plans at once, so the path is there when it returns.
  EXPECT_TRUE(agent->hasPath());
  EXPECT_FALSE(agent->pathPending());
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  rt.Step();
  // More than the straight 20 m, so the distance is measured along the way round the wall.
  EXPECT_GT(agent->remainingDistance(), 20.0f);
  EXPECT_GT(glm::length(agent->desiredVelocity()), 1.0f);
  float last = 1e9f;
  bool entered = false;
  for (int i = 0; i < 60 * 12; ++i) {
    rt.Step();
    // Checked in every step, since cutting through the wall would take only a few frames.
    entered |= InWall(o->transform()->position());
    if (i % 30 == 0) {
      // The distance left must not grow from one sample to the next, apart from a centimetre of
      // slack. The huge first value lets the first sample pass.
      EXPECT_LE(agent->remainingDistance(), last + 0.01f);
      last = agent->remainingDistance();
    }
  }
  EXPECT_FALSE(entered);
  const Vector3 at = o->transform()->position();
  // Height is left out, as the mesh surface may lie slightly off y = 0.
  EXPECT_LT(glm::length(Vector3(at.x, 0, at.z) - Vector3(10, 0, 0)), 0.1f);
  EXPECT_LT(agent->remainingDistance(), 0.1f);
  EXPECT_LT(glm::length(agent->velocity()), 0.05f);
}

TEST_F(NavTest, AgentHonoursSpeedStopWarpAndStoppingDistance) {
  Yard(false);
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  SceneObject* o = rt.world().CreateObject("Walker");
  auto* agent = o->AddComponent<NavMeshAgent>();
  agent->speed = 2;
  agent->acceleration = 100;
  agent->stoppingDistance = 3;
  // Warp snaps to the mesh: asked for a point 2 m up, it puts the agent on the ground.
  ASSERT_TRUE(agent->Warp(Vector3(-10, 2, 0)));
  EXPECT_NEAR(o->transform()->position().y, 0, 0.25f);
  ASSERT_TRUE(agent->SetDestination(Vector3(10, 0, 0)));
  rt.StepSeconds(1);
  // With the high acceleration, one second at 2 m/s takes it from -10 to about -8.
  EXPECT_NEAR(o->transform()->position().x, -8, 0.2f);
  // Facing the way it walks (+x is a yaw of 90).
  EXPECT_NEAR(o->transform()->eulerAngles().y, 90, 2);
  agent->Stop();
  // Half a second to come to rest; only after that is the position taken and compared.
  rt.StepSeconds(0.5f);
  const float x = o->transform()->position().x;
  rt.StepSeconds(0.5f);
  EXPECT_NEAR(o->transform()->position().x, x, 1e-3f);
  // No new destination is given: the old one has to survive the stop.
  agent->Resume();
  rt.StepSeconds(15);
  // The goal is x = 10 and the stopping distance 3, so it comes to rest at 7. The 15 m left take
  // about 7.5 s of the 15 given.
  EXPECT_NEAR(o->transform()->position().x, 7, 0.3f);
  EXPECT_FALSE(agent->Warp(Vector3(100, 0, 0)));
}

// With both update flags off the agent still plans and reports where it would go, while the
// transform belongs to the caller.
TEST_F(NavTest, APlanningAgentNeverMovesItsBody) {
  Yard();
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  SceneObject* o = rt.world().CreateObject("Planner");
  o->transform()->SetPosition(Vector3(-10, 0, 0));
  auto* agent = o->AddComponent<NavMeshAgent>();
  agent->updatePosition = false;
  agent->updateRotation = false;
  ASSERT_TRUE(agent->SetDestination(Vector3(10, 0, 0)));
  rt.StepSeconds(1);
  // Compared exactly, because even a tiny correction would be a write to the body.
  EXPECT_EQ(o->transform()->position(), Vector3(-10, 0, 0));
  // The wall ends at z = 5 and -5; the absolute value accepts either way round, since both are
  // equally long.
  EXPECT_GT(std::abs(agent->steeringTarget().z), 4.5f) << "the first corner is the end of the wall";
  EXPECT_GT(glm::length(agent->desiredVelocity()), 1.0f);
  // The body is moved by someone else: the plan follows it.
  o->transform()->SetPosition(Vector3(-10, 0, 8));
  rt.StepSeconds(0.2f);
  // The agent's own position has to jump to the body, 8 m away, instead of walking there at its
  // speed.
  EXPECT_NEAR(agent->nextPosition().z, 8, 0.3f);
}

TEST_F(NavTest, CarvingObstaclesComeAndGoAtRunTime) {
  Yard(false);
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  // Just the start and the end: nothing stands in between.
  EXPECT_EQ(path.corners.size(), 2u);
  SceneObject* block = rt.world().CreateObject("Block");
  block->transform()->SetPosition(Vector3(0, 1, 0));
  auto* obstacle = block->AddComponent<NavMeshObstacle>();
  // The same size and place as the fixture's wall, so InWall can check the corners below.
  obstacle->size = Vector3(1, 2, 10);
  // One step is enough for a new obstacle to be cut out of the mesh.
  rt.Step();
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  EXPECT_GE(path.corners.size(), 3u);
  for (auto& c : path.corners) EXPECT_FALSE(InWall(c));
  // Moved out of the way: carved again once it stands still.
  block->transform()->SetPosition(Vector3(0, 1, 30));
  // At z = 30 the block lies beyond the yard's edge at 20. The second gives it time to count as
  // standing still, and the hole at its old place has to be gone.
  rt.StepSeconds(1);
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.corners.size(), 2u);
  block->transform()->SetPosition(Vector3(0, 1, 0));
  // Carved in the middle once more, so that destroying it has a hole to close.
  rt.StepSeconds(1);
  World::Destroy(block);
  // Removing the object has to give the ground back within this one step.
  rt.Step();
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.corners.size(), 2u);
}

// Four builds share one folder: a bake, a load, a bake because a wall moved, and a bake because
// the file was junk.
TEST_F(NavTest, AnUnchangedSceneLoadsFromTheCache) {
  Yard();
  const std::string dir = std::string(BAYSIDE_BINARY_DIR) + "/nav-cache-test";
  // An old cache here would make the first build load instead of bake.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, dir));
  EXPECT_FALSE(NavMesh::loadedFromCache());
  NavMeshPath baked, loaded;
  NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, baked);
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, dir));
  EXPECT_TRUE(NavMesh::loadedFromCache());
  NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, loaded);
  // Equal without tolerance, as a loaded mesh has to answer just like the one that was baked.
  EXPECT_EQ(baked.corners, loaded.corners);
  // A changed scene bakes anew; a damaged cache file is baked over, with a warning.
  rt.world().Find("Wall")->transform()->SetPosition(Vector3(0, 1, 3));
  // The settings are the same, so the cache has to be matched against the scene's geometry too.
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, dir));
  EXPECT_FALSE(NavMesh::loadedFromCache());
  // Overwrites whatever files are in the folder, without relying on their names. Each temporary
  // stream closes before the next build reads.
  for (auto& f : std::filesystem::directory_iterator(dir)) std::ofstream(f.path(), std::ios::trunc) << "junk";
  testing_support::LogCapture logs;
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, dir));
  EXPECT_FALSE(NavMesh::loadedFromCache());
  EXPECT_TRUE(logs.Contains("could not be read"));
  NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, loaded);
  EXPECT_EQ(loaded.status, NavMeshPathStatus::PathComplete);
  std::filesystem::remove_all(dir);
}

// The world is empty, so the build fails and leaves no data; later queries then have to return
// false instead of using a missing mesh.
TEST_F(NavTest, NothingToWalkOnBuildsNothing) {
  EXPECT_FALSE(NavMesh::BuildFromScene(settings));
  EXPECT_FALSE(NavMesh::HasData());
  NavMeshPath path;
  EXPECT_FALSE(NavMesh::CalculatePath(Vector3(0), Vector3(1), NavMesh::AllAreas, path));
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition(Vector3(0), hit, 10, NavMesh::AllAreas));
}

}  // namespace nav_test

namespace nav_test {

// A broken or mistyped settings file keeps the built-in areas and one agent
// type, and the log says which file and what is wrong with it.
struct BadSettings {
  // Used for the test's name and for its folder, so it has to be unique among the entries.
  const char* name;
  const char* text;
  // A piece of text that has to appear in the log.
  const char* says;
};

class NavigationData : public ::testing::TestWithParam<BadSettings> {};

TEST_P(NavigationData, ABrokenFileKeepsTheBuiltInsAndSaysWhy) {
  const std::string dir = std::string(BAYSIDE_BINARY_DIR) + "/nav-bad-data-" + GetParam().name;
  std::filesystem::create_directories(dir + "/physics");
  std::ofstream(dir + "/physics/navigation.json") << GetParam().text;
  // Capturing starts before the data path is set and the Runtime is created, so a message from
  // either step is caught.
  testing_support::LogCapture logs;
  engine::app::Application::SetDataPath(dir);
  {
    engine::Runtime rt;
    EXPECT_TRUE(logs.Contains(engine::log::Level::Error, "physics/navigation.json"));
    EXPECT_TRUE(logs.Contains(GetParam().says));
    EXPECT_EQ(engine::NavMesh::GetAreaFromName("Walkable"), 0);
    // Jump is not in any of the files, so finding it at index 2 shows that the built-in list is in
    // use.
    EXPECT_EQ(engine::NavMesh::GetAreaFromName("Jump"), 2);
    // Many of the files list Water correctly next to the mistake. Finding no such area shows that
    // a faulty file is dropped as a whole, not read up to the error.
    EXPECT_EQ(engine::NavMesh::GetAreaFromName("Water"), -1);
    // CostBelowOne asks for 0.5 here; the built-in value of 1 has to remain.
    EXPECT_EQ(engine::NavMesh::GetAreaCost(0), 1);
    EXPECT_EQ(engine::NavMesh::GetSettingsCount(), 1);
    // Equal to a default-built settings object, so no part of the file's bake values got through.
    EXPECT_EQ(engine::NavMesh::DefaultSettings().agentRadius, engine::NavMeshBuildSettings{}.agentRadius);
  }
  // The Runtime above is already gone, and the normal path is back before the folder is deleted.
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  std::filesystem::remove_all(dir);
}

// Apart from the broken JSON, the entries parse and go wrong in one spot, so the log text can be
// tied to a single check. Misspelt keys such as agentRaduis are the point of the test and must
// stay misspelt. Areas and agent types are counted from 0 in the messages.
INSTANTIATE_TEST_SUITE_P(
    Files, NavigationData,
    ::testing::Values(
        BadSettings{"CostBelowOne", R"({"areas": [{"name": "Walkable", "cost": 0.5}]})", "cost below 1"},
        BadSettings{"NotJson", R"({"areas": [)", "parse"},
        BadSettings{"UnknownTopKey", R"({"areas": [{"name": "Water"}], "baek": {}})", "unknown key \"baek\""},
        BadSettings{"UnknownAreaKey", R"({"areas": [{"name": "Water", "costs": 3}]})",
                    "area 0: unknown key \"costs\""},
        BadSettings{"UnknownBakeKey", R"({"areas": [{"name": "Water"}], "bake": {"agentRaduis": 2}})",
                    "\"bake\": unknown key \"agentRaduis\""},
        BadSettings{"UnknownAgentTypeKey",
                    R"({"areas": [{"name": "Water"}], "agentTypes": [{"name": "Car", "radius": 1}]})",
                    "agent type 0: unknown key \"radius\""},
        BadSettings{"UnknownCrowdKey", R"({"areas": [{"name": "Water"}], "crowd": {"agents": 10}})",
                    "\"crowd\": unknown key \"agents\""},
        BadSettings{"AgentTypeTwice",
                    R"({"areas": [{"name": "Water"}], "agentTypes": [{"name": "Car"}, {"name": "Car"}]})",
                    "listed twice"},
        BadSettings{"SlopeOutOfRange",
                    R"({"areas": [{"name": "Water"}], "agentTypes": [{"name": "Goat", "agentSlope": 95}]})",
                    "agent type \"Goat\" has a value out of range"}),
    [](const ::testing::TestParamInfo<BadSettings>& info) { return std::string(info.param.name); });

// Runs on the game's own data, so it needs at least two agent types there, one of them named Car.
TEST(NavigationData, TheGamesFileGivesEachAgentTypeItsOwnValues) {
  engine::Runtime rt;
  ASSERT_GE(engine::NavMesh::GetSettingsCount(), 2);
  const int car = engine::NavMesh::GetAgentTypeIDFromName("Car");
  // Zero belongs to Humanoid and -1 means the name is unknown, so a real second type lies above
  // both.
  ASSERT_GT(car, 0);
  EXPECT_EQ(engine::NavMesh::GetAgentTypeIDFromName("Humanoid"), 0);
  EXPECT_EQ(engine::NavMesh::GetAgentTypeIDFromName("Horse"), -1);
  const auto human = engine::NavMesh::GetSettingsByID(0), wheels = engine::NavMesh::GetSettingsByID(car);
  EXPECT_EQ(wheels.agentTypeID, car);
  EXPECT_GT(wheels.agentRadius, human.agentRadius);
  // Agent types differ in body size but share one grid.
  EXPECT_EQ(wheels.cellSize, human.cellSize) << "the grid comes from \"bake\"";
}

}  // namespace nav_test
