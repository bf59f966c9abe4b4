// The step does work only for what changed: static colliders are synced when
// their transforms are written, a capsule is resized in place, wheels remember
// their body. These cases check that nothing is missed for it.
#include "PhysicsFixture.h"

namespace physics_test {

class ChangeTest : public PhysicsFixture {};

// Counts contact hooks by kind.
struct ContactCount : Behaviour {
  int enters = 0, stays = 0, exits = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
  void OnCollisionStay(const Collision&) override { ++stays; }
  void OnCollisionExit(const Collision&) override { ++exits; }
};

TEST_F(ChangeTest, AStaticColliderFollowsWritesOfItsOwnAndItsParentsTransform) {
  SceneObject* holder = Make("Holder", Vector3(0, 0, 10));
  SceneObject* wall = StaticBox("Wall", Vector3(0, 1, 10), Vector3(4, 2, 0.5f));
  wall->transform()->SetParent(holder->transform());
  Steps(2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 0), Vector3(0, 0, 1), hit, 50));
  EXPECT_NEAR(hit.point.z, 9.75f, 1e-3f);
  // The parent moves: the wall's transform never hears a write of its own.
  holder->transform()->SetPosition(Vector3(0, 0, 20));
  Steps(1);
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 0), Vector3(0, 0, 1), hit, 50));
  EXPECT_NEAR(hit.point.z, 19.75f, 1e-3f);
  // A second write before any step reads the first, then the wall's own write.
  holder->transform()->SetPosition(Vector3(0, 0, 30));
  holder->transform()->SetPosition(Vector3(0, 0, 15));
  Steps(1);
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 0), Vector3(0, 0, 1), hit, 50));
  EXPECT_NEAR(hit.point.z, 14.75f, 1e-3f);
  wall->transform()->SetLocalPosition(Vector3(0, 1, 5));
  // A query between steps already sees the move.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 0), Vector3(0, 0, 1), hit, 50));
  EXPECT_NEAR(hit.point.z, 19.75f, 1e-3f);
}

TEST_F(ChangeTest, AMovedStaticColliderIsMetByABodyThatFallsOntoItsNewPlace) {
  SceneObject* shelf = StaticBox("Shelf", Vector3(20, 1, 0), Vector3(2, 0.2f, 2));
  Rigidbody* ball = Ball("Ball", Vector3(0, 4, 0), 0.25f);
  Steps(3);
  shelf->transform()->SetPosition(Vector3(0, 1, 0));
  Steps(80);
  EXPECT_NEAR(ball->transform()->position().y, 1.1f + 0.25f, 0.03f);
}

TEST_F(ChangeTest, ACapsuleResizedEveryStepKeepsItsContactsAndDoesNotDrift) {
  Ground();
  SceneObject* hero = Make("Hero", Vector3(2, 0, 3));
  auto* cap = hero->AddComponent<CapsuleCollider>();
  cap->radius = 0.3f;
  cap->height = 1.8f;
  cap->center = Vector3(0, 0.9f, 0);
  auto* rb = hero->AddComponent<Rigidbody>();
  rb->mass = 70;
  rb->constraints = RigidbodyConstraints::FreezeRotation;
  auto* count = hero->AddComponent<ContactCount>();
  Steps(30);
  ASSERT_EQ(count->enters, 1);
  const Vector3 start = hero->transform()->position();
  const Collider* before = cap;
  for (int i = 0; i < 100; ++i) {
    // Crouch and stand, the way the locomotion controller moves it: height and centre together.
    const float k = 0.5f + 0.5f * std::cos(static_cast<float>(i) * 0.2f);
    cap->height = 1.2f + 0.6f * k;
    cap->center = Vector3(0, cap->height * 0.5f, 0);
    Steps(1);
  }
  EXPECT_EQ(count->enters, 1);
  EXPECT_EQ(count->exits, 0);
  EXPECT_GE(count->stays, 125);
  const Vector3 end = hero->transform()->position();
  EXPECT_NEAR(end.x, start.x, 1e-3f);
  EXPECT_NEAR(end.z, start.z, 1e-3f);
  EXPECT_NEAR(end.y, start.y, 0.02f);
  EXPECT_EQ(hero->GetComponent<Collider>(), before);
  // The shape the queries meet is the resized one.
  cap->height = 1.0f;
  cap->center = Vector3(0, 0.5f, 0);
  Steps(2);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vector3(2, 1.3f, -5), Vector3(0, 0, 1), hit, 20));
  ASSERT_TRUE(Physics::Raycast(Vector3(2, 0.7f, -5), Vector3(0, 0, 1), hit, 20));
  EXPECT_NEAR(hit.point.z, 3 - 0.3f, 0.02f);
}

// A body whose box or sphere grows (and is re-centred so that it still stands
// on the ground), alone on its body or beside a second collider. The spheres
// stand still: a sphere sliding on a box loses its contact now and then anyway.
struct ResizeCase {
  const char* name;
  bool sphere;
  bool second;  // a second collider on the body
  bool rotates;  // free to turn: a lone shape is then the body's own shape, not a compound's child
  float speed;
};

class ResizeInPlace : public ChangeTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeInPlace, KeepsItsContactAndItsBodysVelocity) {
  const ResizeCase& c = GetParam();
  Ground();
  SceneObject* o = Make("Crate", Vector3(0, 0.5f, 0));
  BoxCollider* box = nullptr;
  SphereCollider* ball = nullptr;
  if (c.sphere)
    ball = o->AddComponent<SphereCollider>();
  else
    box = o->AddComponent<BoxCollider>();
  if (c.second) {
    auto* top = o->AddComponent<SphereCollider>();
    top->radius = 0.2f;
    top->center = Vector3(0, 0.6f, 0);
  }
  auto* rb = o->AddComponent<Rigidbody>();
  rb->mass = 5;
  if (!c.rotates) rb->constraints = RigidbodyConstraints::FreezeRotation;
  auto* count = o->AddComponent<ContactCount>();
  Steps(20);
  ASSERT_EQ(count->enters, 1);
  rb->SetVelocity(Vector3(c.speed, 0, 0));
  Steps(2);
  const float before = rb->velocity().x;
  ASSERT_NEAR(before, c.speed, 0.5f);
  // Half as big again, the bottom where it was.
  if (box) {
    box->size = Vector3(1.5f, 1.5f, 1.5f);
    box->center = Vector3(0, 0.25f, 0);
  } else {
    ball->radius = 0.75f;
    ball->center = Vector3(0, 0.25f, 0);
  }
  const Collider* same = o->GetComponent<Collider>();
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, before, 0.25f) << "the body kept its speed";
  EXPECT_NEAR(rb->velocity().y, 0, 0.1f);
  Steps(10);
  EXPECT_EQ(count->enters, 1);
  EXPECT_EQ(count->exits, 0);
  EXPECT_EQ(o->GetComponent<Collider>(), same);
  // It stands where it stood, and the queries meet the bigger shape.
  EXPECT_NEAR(o->transform()->position().y, 0.5f, 0.03f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(o->transform()->position() + Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10));
  EXPECT_NEAR(hit.point.y, 1.5f, 0.03f);
  EXPECT_EQ(hit.collider, same);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ResizeInPlace,
                         ::testing::Values(ResizeCase{"LoneBox", false, false, false, 3},
                                           ResizeCase{"LoneTurningBox", false, false, true, 3},
                                           ResizeCase{"LoneSphere", true, false, false, 0},
                                           ResizeCase{"LoneTurningSphere", true, false, true, 0},
                                           ResizeCase{"BoxBesideASphere", false, true, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts trigger hooks by kind.
struct TriggerCount : Behaviour {
  int enters = 0, exits = 0;
  void OnTriggerEnter(Collider*) override { ++enters; }
  void OnTriggerExit(Collider*) override { ++exits; }
};

// A burning area grows every step around a body that stands in it, the area on
// its own or on a body of its own.
class GrowingTrigger : public ChangeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GrowingTrigger, NeitherLetsTheBodyInstandingGoNorMeetsItAgain) {
  Ground();
  Rigidbody* crate = DynamicBox("Crate", Vector3(0, 0.5f, 0));
  auto* seen = crate->gameObject()->AddComponent<TriggerCount>();
  SceneObject* area = Make("Area", Vector3(0.5f, 0.5f, 0));
  auto* sphere = area->AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  sphere->radius = 1;
  if (GetParam()) area->AddComponent<Rigidbody>()->isKinematic = true;
  Steps(5);
  ASSERT_EQ(seen->enters, 1);
  for (int i = 0; i < 50; ++i) {
    sphere->radius += 0.05f;
    sphere->center = Vector3(0, 0.01f * static_cast<float>(i), 0);
    Steps(1);
  }
  EXPECT_EQ(seen->enters, 1);
  EXPECT_EQ(seen->exits, 0);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(10, 1, 0), Vector3(-1, 0, 0), hit, 20, AllLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_GT(hit.point.x, 3.4f) << "the queries meet the grown area";
}

INSTANTIATE_TEST_SUITE_P(Holders, GrowingTrigger, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OnAKinematicBody" : "Static"); });

TEST_F(ChangeTest, AWheelFindsItsBodyAgainWhenTheBodyComesBack) {
  Ground();
  SceneObject* car = Make("Car", Vector3(0, 0.8f, 0));
  car->AddComponent<BoxCollider>()->size = Vector3(2, 0.5f, 4);
  SceneObject* wheel = rt.world().CreateObject("Wheel", car->transform());
  wheel->transform()->SetLocalPosition(Vector3(0, -0.2f, 0));
  auto* wc = wheel->AddComponent<WheelCollider>();
  wc->radius = 0.4f;
  Steps(5);
  EXPECT_EQ(wc->attachedRigidbody(), nullptr);
  EXPECT_FALSE(wc->isGrounded());
  // The body arrives after the wheel.
  auto* rb = car->AddComponent<Rigidbody>();
  rb->mass = 300;
  Steps(20);
  EXPECT_EQ(wc->attachedRigidbody(), rb);
  EXPECT_TRUE(wc->isGrounded());
  rb->SetEnabled(false);
  Steps(2);
  EXPECT_EQ(wc->attachedRigidbody(), nullptr);
  EXPECT_FALSE(wc->isGrounded());
  rb->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(wc->attachedRigidbody(), rb);
  EXPECT_TRUE(wc->isGrounded());
}

}  // namespace physics_test

namespace physics_test {

// The tree of fixed colliders is built again when a city comes or goes at
// once; bodies must still meet every collider in it, and none of those gone.
TEST_F(ChangeTest, BodiesMeetStaticCollidersAfterACityComesAndGoes) {
  std::vector<SceneObject*> city;
  for (int i = 0; i < 400; ++i)
    city.push_back(
        StaticBox("Block", Vector3(static_cast<float>(i % 20) * 4, 1, static_cast<float>(i / 20) * 4), Vector3(2)));
  Rigidbody* near = Ball("Near", Vector3(0, 4, 0));
  Rigidbody* far = Ball("Far", Vector3(76, 4, 76));
  Steps(60);
  EXPECT_NEAR(near->transform()->position().y, 2.5f, 0.05f) << "resting on the first block";
  EXPECT_NEAR(far->transform()->position().y, 2.5f, 0.05f) << "resting on the last block";
  for (size_t i = 1; i + 1 < city.size(); ++i) rt.world().DestroyImmediate(city[i]);
  Rigidbody* gone = Ball("OverAGoneBlock", Vector3(40, 4, 40));
  Steps(60);
  EXPECT_NEAR(near->transform()->position().y, 2.5f, 0.05f);
  EXPECT_NEAR(far->transform()->position().y, 2.5f, 0.05f);
  EXPECT_LT(gone->transform()->position().y, 0.6f) << "fell through where the blocks were";
}

}  // namespace physics_test
