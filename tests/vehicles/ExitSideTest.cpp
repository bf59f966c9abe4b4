// The exit-side queries getting out uses: which side a point is on, the door
// points, the blocked-door test with its offsets, and the walk-to obstacle.
#include "engine/math/Math.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "tests/vehicles/VehicleFixture.h"

namespace vehicles_test {
namespace {

// A car facing east (its left is north): walls beside it block one side or both.
struct SideCase {
  // The name becomes the suffix of the generated test, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  bool wallLeft, wallRight;
  // This tells of the left side alone: with only the right wall standing the query still answers
  // false.
  bool blocked;
  Vector3 offsetDirection;  // world, before scaling
};
class ExitSideTest : public VehicleFixture, public ::testing::WithParamInterface<SideCase> {};

TEST_P(ExitSideTest, TheFreeSideGivesTheOffset) {
  const SideCase& k = GetParam();
  // A yaw of 90 degrees turns forward to +x and left to +z, which is why the expected offsets
  // below run along z. The assertion after it pins that down before any wall is placed.
  DrivableCar* car = SpawnCar(Vector3(0, 0, 0), 90);
  const Vector3 left = -car->transform()->right();
  ASSERT_NEAR(left.z, 1, 1e-4f);
  if (k.wallLeft) Box("North Wall", Vector3(0, 1, 1.5f), Vector3(6, 2, 0.3f), "SimpleStaticObject");
  if (k.wallRight) Box("South Wall", Vector3(0, 1, -1.5f), Vector3(6, 2, 0.3f), "SimpleStaticObject");
  // The walls are placed first and the world stepped before the query, so that the physics can
  // know them when the sides are tested.
  rt.StepFrames(2);
  Vector3 offset(0);
  const std::uint32_t mask = engine::Layers::GetMask({"SimpleStaticObject"});
  EXPECT_EQ(car->IsDoorBlockedOffset(mask, nullptr, offset, true), k.blocked);
  // Only the way out over the roof has a positive y, so y picks the scale. BothBlocked is measured
  // with the upward distance, and both sideways exits, the right one too, with
  // ExitLeftMinDistance.
  const float length = k.offsetDirection.y > 0 ? car->ExitUpMinDistance : car->ExitLeftMinDistance;
  EXPECT_NEAR(glm::distance(offset, k.offsetDirection * length), 0, 1e-3f)
      << offset.x << " " << offset.y << " " << offset.z;
}

// The rows cover every combination of the two walls. Left is preferred when free, right is taken
// when only left is blocked, and up is left for when both are.
INSTANTIATE_TEST_SUITE_P(Walls, ExitSideTest,
                         ::testing::Values(SideCase{"Open", false, false, false, {0, 0, 1}},
                                           SideCase{"LeftBlocked", true, false, true, {0, 0, -1}},
                                           SideCase{"RightBlocked", false, true, false, {0, 0, 1}},
                                           SideCase{"BothBlocked", true, true, true, {0, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

class ExitPointTest : public VehicleFixture {};

TEST_F(ExitPointTest, DoorPointsSidesAndTheObstacle) {
  DrivableCar* car = SpawnCar(Vector3(5, 0, 5), 0);
  const Vector3 at = car->transform()->position();
  // With no yaw the car's left is -x, so sides can be told by comparing x alone. The second point
  // also lies 1 m ahead, which must not change its side.
  EXPECT_TRUE(car->PointOnTheLeft(at + Vector3(-3, 0, 0)));
  EXPECT_FALSE(car->PointOnTheLeft(at + Vector3(3, 0, 1)));
  EXPECT_LT(car->GetExitPosition(true).x, at.x) << "the left exit is the driver's door";
  EXPECT_GT(car->GetExitPosition(false).x, at.x);
  ASSERT_NE(car->EnterPoint(0), nullptr);
  EXPECT_LT(car->EnterPoint(0)->transform()->position().x, at.x) << "the first door point is the driver's, on the left";
  EXPECT_EQ(car->EnterPoint(0)->transform()->position(), car->GetExitPosition(true));
  // The result tells whether an obstacle was added, so a repeated call is refused and leaves the
  // first in place.
  EXPECT_TRUE(car->AddObstacle());
  EXPECT_FALSE(car->AddObstacle()) << "one obstacle at a time";
  engine::NavMeshObstacle* o = car->Obstacle();
  ASSERT_NE(o, nullptr);
  EXPECT_NEAR(o->size.z, 4.3f, 1e-3f) << "sized by the car's outline box";
  EXPECT_TRUE(o->carving);
  car->RemoveObstacle();
  EXPECT_EQ(car->Obstacle(), nullptr);
  // Adding must work again after a removal, and the pool return below needs an obstacle present to
  // prove that it takes it away.
  EXPECT_TRUE(car->AddObstacle());
  PoolManager::Instance()->ReturnToPool(car->gameObject());
  EXPECT_EQ(car->Obstacle(), nullptr) << "going back to the pool removes it";
}

}  // namespace
}  // namespace vehicles_test
