#include <gtest/gtest.h>

#include "tests/engine/nav/NavFixture.h"

namespace nav_test {

// A wall across the yard with a 2 m gap: people pass through it, cars go round.
class AgentTypeTest : public NavTest {
 protected:
  static constexpr int Car = 1;
  void SetUp() override {
    Box("Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
    Box("WallSouth", Vector3(0, 1, -10.5f), Vector3(1, 2, 19));
    Box("WallNorth", Vector3(0, 1, 10.5f), Vector3(1, 2, 19));
    ASSERT_TRUE(NavMesh::BuildFromScene(settings));
    NavMeshBuildSettings car = settings;
    car.agentTypeID = Car;
    car.agentRadius = 1.2f;
    ASSERT_TRUE(NavMesh::BuildFromScene(car));
  }
};

TEST_F(AgentTypeTest, EachAgentTypePlansOnItsOwnMesh) {
  EXPECT_TRUE(NavMesh::HasData(0));
  EXPECT_TRUE(NavMesh::HasData(Car));
  EXPECT_FALSE(NavMesh::HasData(2));
  NavMeshPath walk, drive;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMeshQueryFilter{0, -1}, walk));
  EXPECT_EQ(walk.status, NavMeshPathStatus::PathComplete);
  EXPECT_NEAR(walk.Length(), 20, 0.5f) << "straight through the gap";
  // The gap is narrower than a car: its mesh has no way through, and the walls
  // run to the yard's edge, so no way round either.
  NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMeshQueryFilter{Car, -1}, drive);
  EXPECT_NE(drive.status, NavMeshPathStatus::PathComplete);
  EXPECT_EQ(drive.agentTypeID, Car);
  // The area mask still applies on each mesh.
  EXPECT_FALSE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMeshQueryFilter{0, 0}, walk));
  EXPECT_FALSE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMeshQueryFilter{5, -1}, walk));
  // A car keeps its own radius from the walls: further than a person can stand.
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition(Vector3(-0.8f, 0, -10), hit, 3, NavMeshQueryFilter{0, -1}));
  EXPECT_NEAR(hit.position.x, -1.0f, 0.25f);
  ASSERT_TRUE(NavMesh::SamplePosition(Vector3(-0.8f, 0, -10), hit, 3, NavMeshQueryFilter{Car, -1}));
  EXPECT_NEAR(hit.position.x, -1.7f, 0.25f);
}

TEST_F(AgentTypeTest, AgentsWalkTheMeshOfTheirType) {
  NavMeshAgent* person = Agent("Person", Vector3(-10, 0, 0));
  NavMeshAgent* car = Agent("Car", Vector3(-10, 0, 1), 1.2f);
  car->agentTypeID = Car;
  ASSERT_TRUE(person->SetDestination(Vector3(10, 0, 0)));
  car->SetDestination(Vector3(10, 0, 1));
  EXPECT_NE(car->pathStatus(), NavMeshPathStatus::PathComplete);
  rt.StepSeconds(10);
  EXPECT_LT(glm::length(Flat(person->transform()->position()) - Vector3(10, 0, 0)), 0.3f);
  EXPECT_LT(car->transform()->position().x, -1.0f) << "the car stops short of the gap";
  // Rebuilding the car's mesh leaves the people's alone.
  NavMeshBuildSettings wide = settings;
  wide.agentTypeID = Car;
  wide.agentRadius = 0.6f;
  ASSERT_TRUE(NavMesh::BuildFromScene(wide));
  EXPECT_TRUE(person->isOnNavMesh());
  NavMeshPath drive;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMeshQueryFilter{Car, -1}, drive));
  EXPECT_EQ(drive.status, NavMeshPathStatus::PathComplete);
}

}  // namespace nav_test

namespace nav_test {

TEST_F(NavTest, ASceneBakesEveryAgentTypeOfTheData) {
  Yard();
  ASSERT_GE(NavMesh::GetSettingsCount(), 2);
  ASSERT_TRUE(NavMesh::BuildAllFromScene());
  for (int id = 0; id < NavMesh::GetSettingsCount(); ++id) {
    EXPECT_TRUE(NavMesh::HasData(id));
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMeshQueryFilter{id, -1}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << "agent type " << id;
  }
}

}  // namespace nav_test
