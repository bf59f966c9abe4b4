/*
 * Tests two helper components. The first moves a hero found inside a building onto open terrain;
 * its trigger method is called directly, so no physics contact is needed. The second holds an
 * attached body near its parent, and gets its main body before the first step, after which its
 * starting distance is read.
 */
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "hero/DontGoTrowBuilding.h"
#include "hero/RigidBodySlowDown.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

using PhysicsComponents = HeroFixture;

TEST_F(PhysicsComponents, AHeroInsideABuildingIsPutOnOpenGroundOutside) {
  // The terrain is 1 m thick and centred at -0.5, so its top is at y = 0 and the expected height
  // of 1.0 is measured from there.
  Box("Terrain", Vector3(0, -0.5f, 0), Vector3(400, 1, 400), "Terrain");
  Box("Building", Vector3(0, 4, 0), Vector3(12, 8, 12));
  engine::SceneObject* volume = Box("Inside", Vector3(0, 4, 0), Vector3(12, 8, 12));
  volume->GetComponent<engine::Collider>()->isTrigger = true;
  auto* guard = volume->AddComponent<DontGoTrowBuilding>();
  engine::SceneObject* walker = Box("Walker", Vector3(1, 0, 1), Vector3(0.5f));
  // The tag is what sets this box apart from the Npc below, which gets the same call and must not
  // move.
  walker->SetTag("Player");
  guard->OnTriggerEnter(walker->GetComponent<engine::Collider>());
  const Vector3 p = walker->transform()->position();
  EXPECT_FLOAT_EQ(p.y, 1.0f) << "1 m above the terrain";
  // The building is 12 m wide around the origin, so its sides are at 6. Being past one of them on
  // either axis is enough.
  EXPECT_TRUE(std::abs(p.x) > 6 || std::abs(p.z) > 6) << "outside the building's footprint";

  engine::SceneObject* npc = Box("Npc", Vector3(2, 0, 2), Vector3(0.5f));
  guard->OnTriggerEnter(npc->GetComponent<engine::Collider>());
  EXPECT_EQ(npc->transform()->position(), Vector3(2, 0, 2)) << "only the hero is moved";
}

TEST_F(PhysicsComponents, WithNoGroundAroundTheHeroStaysWhereHeIs) {
  // There is no terrain box in this test, so the search has nothing to find and the position must
  // stay exactly the same.
  engine::SceneObject* volume = Box("Inside", Vector3(0, 4, 0), Vector3(12, 8, 12));
  volume->GetComponent<engine::Collider>()->isTrigger = true;
  auto* guard = volume->AddComponent<DontGoTrowBuilding>();
  engine::SceneObject* walker = Box("Walker", Vector3(1, 0, 1), Vector3(0.5f));
  walker->SetTag("Player");
  guard->OnTriggerEnter(walker->GetComponent<engine::Collider>());
  EXPECT_EQ(walker->transform()->position(), Vector3(1, 0, 1));
}

TEST_F(PhysicsComponents, AnAttachedBodyIsKeptNearItsParent) {
  engine::SceneObject* parent = rt.world().CreateObject("Parent");
  auto* main = parent->AddComponent<engine::Rigidbody>();
  main->useGravity = false;
  parent->AddComponent<engine::SphereCollider>();
  engine::SceneObject* part = rt.world().CreateObject("Part", parent->transform());
  part->transform()->SetLocalPosition(Vector3(0, 0, 2));
  auto* rb = part->AddComponent<engine::Rigidbody>();
  rb->useGravity = false;
  part->AddComponent<engine::SphereCollider>()->radius = 0.2f;
  auto* slow = part->AddComponent<RigidBodySlowDown>();
  slow->MainRigidbody = main;
  Steps(2);
  EXPECT_NEAR(slow->StartDistanceToParant(), 2, 1e-4f);

  // The main body is at rest and has no gravity, so taking over its velocity shows up here as
  // almost zero.
  rb->SetVelocity(Vector3(0, 10, 0));
  Steps(1);
  EXPECT_LT(engine::math::Magnitude(rb->velocity()), 1e-3f) << "too fast: it takes the main body's velocity";

  // Moves the part to 5 m, past its starting distance of 2. The distance alone would also accept
  // the point at z = -2, so the second check asks for the same side.
  rb->SetPosition(Vector3(0, 0, 5));
  Steps(1);
  EXPECT_NEAR(engine::math::Distance(rb->position(), parent->transform()->position()), 2, 0.05f);
  EXPECT_GT(rb->position().z, 1.9f) << "put back along the same direction";
}

}  // namespace
}  // namespace hero_test
