#include "PhysicsFixture.h"
#include "engine/physics/detail/TreeStats.h"

namespace physics_test {

using engine::physics::detail::CurrentFixedTreeStats;

// A city streamed in block by block and ring by ring, the order that makes a
// greedy tree lopsided: the tree of fixed colliders stays about as cheap to
// search as one built from the top, without ever being rebuilt.
TEST_F(PhysicsFixture, StaticsStreamedInKeepTheirTreeAsGoodAsOneBuiltFromTheTop) {
  Ground();
  std::vector<SceneObject*> lastBlock;
  for (int block = 0; block < 6; ++block) {
    lastBlock.clear();
    for (int ring = 0; ring < 10; ++ring)
      for (int i = 0; i < 8 * ring + 8; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(8 * ring + 8) * 2 * math::Pi;
        const Vector3 at(block * 150.0f + std::cos(a) * ring * 6.0f, 1, std::sin(a) * ring * 6.0f);
        lastBlock.push_back(StaticBox("Static", at, Vector3(2)));
      }
    Steps(1);
  }
  auto st = CurrentFixedTreeStats();
  EXPECT_EQ(st.leaves, 6 * 440 + 1);
  EXPECT_LE(st.cost, st.topDownCost * 1.3) << "depth " << st.depth;
  EXPECT_LE(st.depth, 40);

  // A block unloaded and a static moved by game code leave it as good, and in use.
  for (SceneObject* o : lastBlock) World::Destroy(o);
  SceneObject* moved = StaticBox("Moved", Vector3(0, 1, 300), Vector3(2));
  Steps(2);
  moved->transform()->SetPosition(Vector3(0, 1, -300));
  Rigidbody* ball = Ball("Ball", Vector3(0, 3, -300));
  Steps(60);
  st = CurrentFixedTreeStats();
  EXPECT_EQ(st.leaves, 5 * 440 + 2);
  EXPECT_LE(st.cost, st.topDownCost * 1.3) << "depth " << st.depth;
  EXPECT_NEAR(ball->transform()->position().y, 2.5f, 0.05f) << "the moved static still carries the ball";
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vector3(750, 5, 0), Vector3(0, -1, 0), hit, 3.5f)) << "the unloaded block is gone";
  EXPECT_TRUE(Physics::Raycast(Vector3(600, 5, 0), Vector3(0, -1, 0), hit, 3.5f));
}

}  // namespace physics_test
