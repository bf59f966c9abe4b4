/*
 * Steps small scenes frame by frame and checks how walkers share a navigation mesh: the distance
 * they keep, when they plan round each other, when they replan, and what happens when the crowd is
 * full. Most scenes follow one order: boxes first, then the bake, then agents and their
 * destinations, then steps. The outcome is read from transforms and from the agents' internal
 * state, whose plan counter shows whether a route was worked out again. Minima, maxima and flags
 * are gathered over the steps, because a fault lasting one frame would not show in the final
 * positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/app/Application.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/detail/NavWorld.h"
#include "tests/engine/nav/NavFixture.h"
#include "tests/testing/Testing.h"

namespace nav_test {

// Two walkers head for each other's start down a corridor 4 m wide.
struct Crossing {
  const char* name;
  // The lane is the z of both the start and the goal, so equal lanes put the two on a head-on
  // course.
  float radiusA, speedA, laneA;
  float radiusB, speedB, laneB;
};

class CrossingTest : public NavTest, public ::testing::WithParamInterface<Crossing> {};

// Passing has to be solved by steering alone: the corridor runs from z = -2 to 2 and both walkers
// cover its length in opposite directions.
TEST_P(CrossingTest, WalkersCrossingInACorridorKeepTheirDistance) {
  const Crossing& c = GetParam();
  Box("Corridor", Vector3(0, -0.5f, 0), Vector3(40, 1, 4));
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  NavMeshAgent* a = Agent("A", Vector3(-15, 0, c.laneA), c.radiusA, c.speedA);
  NavMeshAgent* b = Agent("B", Vector3(15, 0, c.laneB), c.radiusB, c.speedB);
  ASSERT_TRUE(a->SetDestination(Vector3(15, 0, c.laneA)));
  ASSERT_TRUE(b->SetDestination(Vector3(-15, 0, c.laneB)));
  // A tenth of the summed radii is allowed as overlap. For ThinAndWide, 0.9 * (0.3 + 0.8) = 0.99 m
  // between centres.
  const float keep = 0.9f * (c.radiusA + c.radiusB);
  float closest = 1e9f;
  // The loop has to outlast the slowest walker: 30 m at 1.5 m/s takes 20 s even without slowing
  // down to pass.
  for (int i = 0; i < 60 * 30; ++i) {
    rt.Step();
    // Measured after each step, since the closest moment falls somewhere in the middle of the run.
    // Height is dropped so that only the ground distance counts.
    closest = std::min(closest, glm::length(Flat(a->transform()->position()) - Flat(b->transform()->position())));
  }
  EXPECT_GE(closest, keep);
  // They passed each other and got where they were going.
  EXPECT_LT(glm::length(Flat(a->transform()->position()) - Vector3(15, 0, c.laneA)), 0.6f);
  EXPECT_LT(glm::length(Flat(b->transform()->position()) - Vector3(-15, 0, c.laneB)), 0.6f);
}

// In the last pair the gap closes at 6 + 1.5 = 7.5 m/s, so the 30 m between them are gone after
// about 4 s, near x = 9, well off the middle.
INSTANTIATE_TEST_SUITE_P(Pairs, CrossingTest,
                         ::testing::Values(Crossing{"HeadOnAlike", 0.5f, 3.5f, 0, 0.5f, 3.5f, 0},
                                           Crossing{"HeadOnSlightlyOffLane", 0.5f, 3.5f, 0.1f, 0.5f, 3.5f, -0.1f},
                                           Crossing{"ThinAndWide", 0.3f, 3.5f, 0, 0.8f, 3.5f, 0},
                                           Crossing{"RunnerMeetsWalker", 0.5f, 6, 0, 0.5f, 1.5f, 0}),
                         [](const ::testing::TestParamInfo<Crossing>& info) { return std::string(info.param.name); });

TEST_F(NavTest, EachWalkerKeepsItsOwnSpeedAndAPlannerIsLeftOutOfTheCrowd) {
  Yard(false);
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  NavMeshAgent* slow = Agent("Slow", Vector3(-15, 0, -5), 0.5f, 2);
  NavMeshAgent* fast = Agent("Fast", Vector3(-15, 0, 5), 0.5f, 5);
  // Full speed comes within a few hundredths of a second, so distance is close to speed times time
  // in the checks below.
  slow->acceleration = fast->acceleration = 100;
  // A planner standing on the fast walker's line: walkers do not steer round it,
  // and it is never pushed.
  NavMeshAgent* planner = Agent("Planner", Vector3(-5, 0, 5));
  // Set before the first step, so the planner is not taken into the crowd in the first place.
  planner->updatePosition = false;
  ASSERT_TRUE(slow->SetDestination(Vector3(15, 0, -5)));
  ASSERT_TRUE(fast->SetDestination(Vector3(15, 0, 5)));
  ASSERT_TRUE(planner->SetDestination(Vector3(-5, 0, -15)));
  rt.StepSeconds(2);
  // 2 m/s for 2 s from x = -15 gives -11; the fast one covers 10 m and reaches -5, which is where
  // the planner stands.
  EXPECT_NEAR(slow->transform()->position().x, -11, 0.3f);
  EXPECT_NEAR(fast->transform()->position().x, -5, 0.4f);
  EXPECT_NEAR(fast->transform()->position().z, 5, 0.2f) << "no detour round a planner";
  EXPECT_EQ(planner->transform()->position(), Vector3(-5, 0, 5));
  // Staying out of the crowd does not stop the planning: it still says which way it wants to go.
  EXPECT_GT(glm::length(planner->desiredVelocity()), 1.0f);
  EXPECT_EQ(planner->state().crowdIndex, -1);
}

// Velocity planning is for walkers on a collision course: two abreast going
// the same way never plan round each other, two meeting head-on do.
TEST_F(NavTest, OnlyWalkersOnACollisionCoursePlanAroundEachOther) {
  Yard(false);
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  // These two keep 3 m between centres, and the head-on pair is more than 10 m away, so neither
  // pair gives the other a reason to plan.
  NavMeshAgent* left = Agent("Left", Vector3(-15, 0, -1.5f));
  NavMeshAgent* right = Agent("Right", Vector3(-15, 0, 1.5f));
  NavMeshAgent* east = Agent("East", Vector3(-15, 0, 12));
  NavMeshAgent* west = Agent("West", Vector3(15, 0, 12));
  ASSERT_TRUE(left->SetDestination(Vector3(15, 0, -1.5f)));
  ASSERT_TRUE(right->SetDestination(Vector3(15, 0, 1.5f)));
  ASSERT_TRUE(east->SetDestination(Vector3(15, 0, 12)));
  ASSERT_TRUE(west->SetDestination(Vector3(-15, 0, 12)));
  bool abreastPlanned = false, headOnPlanned = false;
  for (int i = 0; i < 60 * 12; ++i) {
    rt.Step();
    // Either walker planning even once sets the first flag. The second needs both head-on walkers
    // to plan in the same step, so one giving way alone does not count.
    abreastPlanned |= left->state().plansAround || right->state().plansAround;
    headOnPlanned |= east->state().plansAround && west->state().plansAround;
  }
  EXPECT_FALSE(abreastPlanned);
  EXPECT_TRUE(headOnPlanned);
  EXPECT_LT(glm::length(Flat(east->transform()->position()) - Vector3(15, 0, 12)), 0.6f);
  EXPECT_LT(glm::length(Flat(west->transform()->position()) - Vector3(-15, 0, 12)), 0.6f);
}

// Two walkers in separate rows of tiles; a carving box lands on one's route.
TEST_F(NavTest, AMovingObstacleReplansOnlyTheAgentsWhoseRouteItCrosses) {
  // A tile is 64 cells of 0.2 m, or 12.8 m, so routes at z = -30 and z = 30 lie several rows
  // apart.
  Box("Ground", Vector3(0, -0.5f, 0), Vector3(80, 1, 80));
  ASSERT_TRUE(NavMesh::BuildFromScene(settings));
  NavMeshAgent* south = Agent("South", Vector3(-30, 0, -30));
  NavMeshAgent* north = Agent("North", Vector3(-30, 0, 30));
  ASSERT_TRUE(south->SetDestination(Vector3(30, 0, -30)));
  ASSERT_TRUE(north->SetDestination(Vector3(30, 0, 30)));
  rt.Step();
  // Taken after the first step, so any planning done at the start is not counted against the
  // obstacle.
  const int southPlans = south->state().plans, northPlans = north->state().plans;
  SceneObject* box = rt.world().CreateObject("Crate");
  box->transform()->SetPosition(Vector3(10, 1, 30));
  auto* obstacle = box->AddComponent<NavMeshObstacle>();
  // At (10, 1, 30) this covers x from 9 to 11 and z from 26 to 34, squarely across the north
  // route.
  obstacle->size = Vector3(2, 2, 8);
  // Without this the box would carve only once at rest, and the single step below would be too
  // short.
  obstacle->carveOnlyStationary = false;
  rt.Step();
  // Exactly one more plan: a carve must not set off a replan in several frames.
  EXPECT_EQ(north->state().plans, northPlans + 1);
  EXPECT_EQ(south->state().plans, southPlans);
  // Moving along in the north agent's tiles: it alone replans again, and walks round.
  bool entered = false;
  for (int i = 0; i < 60 * 20; ++i) {
    // Five centimetres a step for 60 steps takes the box from x = 10 to 12.95, where it stays for
    // the rest of the run.
    if (i < 60) box->transform()->SetPosition(Vector3(10 + i * 0.05f, 1, 30));
    rt.Step();
    const Vector3 p = north->transform()->position();
    const Vector3 c = box->transform()->position();
    // The half extents of the box in x and z, taken round its current centre because it moves.
    entered |= std::abs(p.x - c.x) < 1 && std::abs(p.z - c.z) < 4;
  }
  EXPECT_FALSE(entered);
  EXPECT_GT(north->state().plans, northPlans + 1);
  EXPECT_EQ(south->state().plans, southPlans);
  EXPECT_LT(glm::length(Flat(north->transform()->position()) - Vector3(30, 0, 30)), 0.3f);
  EXPECT_LT(glm::length(Flat(south->transform()->position()) - Vector3(30, 0, -30)), 0.3f);
}

// Around a wall whose short way round (north) crosses water.
class GivenPathTest : public NavTest {
 protected:
  // The wall spans z from -8 to 2 and the pond z from 2 to 20, so the north way round leads
  // straight into water. The pond's top is 1 cm above the ground, which makes it the surface
  // walked on.
  void SetUp() override {
    Box("Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
    Box("Wall", Vector3(0, 1, -3), Vector3(1, 2, 10));
    Box("Pond", Vector3(0, -0.49f, 11), Vector3(6, 1, 18))->AddComponent<NavMeshModifier>()->area = "Water";
    ASSERT_TRUE(NavMesh::BuildFromScene(settings));
    water = NavMesh::GetAreaFromName("Water");
    // Wading costs nothing extra here: the short way round is the shortest.
    NavMesh::SetAreaCost(water, 1);
  }
  // Set after the bake. The tests shift 1 by it, so it has to be a real area index by then.
  int water = -1;
};

TEST_F(GivenPathTest, AnAgentHandedAPathFollowsItsRouteNotTheShortestOne) {
  NavMeshPath dry;
  // With the water bit cleared from the mask, the only way left is round the south end.
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), ~(1 << water), dry));
  ASSERT_EQ(dry.status, NavMeshPathStatus::PathComplete);
  NavMeshAgent* given = Agent("Given", Vector3(-10, 0, 0));
  NavMeshAgent* own = Agent("Own", Vector3(-12, 0, 1));
  ASSERT_TRUE(given->SetPath(dry));
  ASSERT_TRUE(own->SetDestination(Vector3(12, 0, 8)));
  float givenMinZ = 1e9f, ownMaxZ = -1e9f;
  for (int i = 0; i < 60 * 15; ++i) {
    rt.Step();
    givenMinZ = std::min(givenMinZ, given->transform()->position().z);
    ownMaxZ = std::max(ownMaxZ, own->transform()->position().z);
  }
  // The wall ends at z = -8, so going round it means passing below this line.
  EXPECT_LT(givenMinZ, -7.5f) << "round the south end, as the path goes";
  EXPECT_GT(ownMaxZ, 2) << "the shortest way is round the north end";
  EXPECT_LT(glm::length(Flat(given->transform()->position()) - Vector3(10, 0, 0)), 0.3f);
  // A path made for another agent type is refused.
  NavMeshPath other = dry;
  // Only the agent type differs from the path accepted above, so that alone has to cause the
  // refusal.
  other.agentTypeID = 1;
  EXPECT_FALSE(given->SetPath(other));
}

TEST_F(GivenPathTest, SamplingTheAgentsPathWalksItsCorridorWithoutPlanning) {
  NavMeshAgent* a = Agent("Walker", Vector3(-3, 0, 14));
  ASSERT_TRUE(a->SetDestination(Vector3(10, 0, 14)));
  // Compared at the end: neither sampling nor walking along may cost a new plan.
  const int plans = a->state().plans;
  NavMeshHit hit;
  // Straight east through the pond: a dry-only walk stops at its shore.
  EXPECT_TRUE(a->SamplePathPosition(~(1 << water), 50, hit));
  // The mask names the area that stopped the walk, not the areas that were allowed.
  EXPECT_EQ(hit.mask, 1 << water);
  EXPECT_NEAR(hit.position.x, -3, 0.3f);
  // False means the whole distance was walked without being stopped: 4 m east from x = -3 is x =
  // 1, inside the pond.
  EXPECT_FALSE(a->SamplePathPosition(NavMesh::AllAreas, 4, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  EXPECT_NEAR(hit.position.x, 1, 0.3f);
  // Past the pond there is no water ahead any more.
  rt.StepSeconds(3);
  // The pond ends at x = 3; short of that, the next sample would still meet water.
  ASSERT_GT(a->transform()->position().x, 3.5f);
  // Also true when the path ends before the distance is used up. The mask tells this apart from
  // being stopped by water.
  EXPECT_TRUE(a->SamplePathPosition(~(1 << water), 50, hit));
  EXPECT_NE(hit.mask, 1 << water);
  EXPECT_NEAR(hit.position.x, 10, 0.3f) << "the walk ran to the end";
  EXPECT_EQ(a->state().plans, plans);
}

}  // namespace nav_test

namespace nav_test {

TEST(CrowdData, AFullCrowdLeavesTheNextWalkerPutUntilASlotIsFreed) {
  const std::string dir = std::string(BAYSIDE_BINARY_DIR) + "/nav-small-crowd";
  std::filesystem::create_directories(dir + "/physics");
  std::ofstream(dir + "/physics/navigation.json") << R"({"areas": [{"name": "Walkable"}], "crowd": {"maxAgents": 2}})";
  // Set before the Runtime is created, so the world starts with room for two agents. The inner
  // scope ends that Runtime before the path is put back.
  app::Application::SetDataPath(dir);
  {
    Runtime rt;
    SceneObject* ground = rt.world().CreateObject("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vector3(40, 1, 40);
    ASSERT_TRUE(NavMesh::BuildFromScene(NavMesh::DefaultSettings()));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 3; ++i) {
      SceneObject* o = rt.world().CreateObject("Walker");
      o->transform()->SetPosition(Vector3(-10, 0, static_cast<float>(i * 3)));
      agents.push_back(o->AddComponent<NavMeshAgent>());
    }
    testing_support::LogCapture logs;
    // The agents take their slots while frames run, and the two created first get them.
    rt.StepFrames(10);
    EXPECT_TRUE(agents[0]->isOnNavMesh());
    EXPECT_TRUE(agents[1]->isOnNavMesh());
    EXPECT_FALSE(agents[2]->isOnNavMesh());
    EXPECT_EQ(logs.Count(log::Level::Warning), 1) << "said once, not every frame";
    // Without a slot the agent is not on the mesh, so it turns the destination down. The same call
    // succeeds once it has been placed.
    EXPECT_FALSE(agents[2]->SetDestination(Vector3(10, 0, 6)));
    World::Destroy(agents[0]->gameObject());
    rt.StepFrames(2);  // gone at the end of the first, placed in the second
    EXPECT_TRUE(agents[2]->isOnNavMesh());
    ASSERT_TRUE(agents[2]->SetDestination(Vector3(10, 0, 6)));
    rt.StepSeconds(8);
    EXPECT_LT(glm::length(Flat(agents[2]->transform()->position()) - Vector3(10, 0, 6)), 0.3f);
  }
  // The data path is shared by the whole process; left as it was, later tests would look in a
  // folder that is about to be deleted.
  app::Application::SetDataPath(BAYSIDE_DATA_DIR);
  std::filesystem::remove_all(dir);
}

}  // namespace nav_test
