/*
 * Rigid bodies are checked against results worked out by hand: a case builds bodies with the
 * fixture's helpers, applies forces or writes poses, runs fixed steps of 0.02 s and compares the
 * pose or velocity that comes out. A force shows in the velocity once a fixed step has run, so the
 * order of write, step and read matters; the direct setters are in places read back with no step
 * between. Cases that measure a single push turn gravity off so that nothing else adds to the
 * velocity. The force modes share one parametrised case, and the determinism check builds its own
 * Runtime twice instead of using the fixture's.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "tests/testing/Testing.h"

namespace physics_test {

class BodyTest : public PhysicsFixture {};

TEST_F(BodyTest, BoxDroppedFromTenMetresLandsWhenFreeFallSaysAndRests) {
  Ground();
  Rigidbody* box = DynamicBox("Box", Vector3(0, 10.5f, 0));
  // Free fall of 10 m: t = sqrt(2h/g) = 1.428 s, about 71 steps.
  int landed = -1;
  for (int i = 1; i <= 400 && landed < 0; ++i) {
    Steps(1);
    // The centre rests at 0.5, so 0.55 counts as landed just before full contact. If that height
    // is not reached in 400 steps, landed stays -1 and the comparison below fails.
    if (box->transform()->position().y < 0.55f) landed = i;
  }
  const float expected = std::sqrt(2 * 10.0f / 9.81f) / 0.02f;
  EXPECT_NEAR(landed, expected, 3);
  // Another 3 s lets the box settle long enough to fall asleep as well as stop.
  Steps(150);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
  EXPECT_LT(glm::length(box->velocity()), 0.05f);
  EXPECT_TRUE(box->IsSleeping());
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  bool torque;
  // Velocity for the plain rows, angular velocity for the torque rows.
  float expected;  // along x after one step, for 10 units on a 2 kg body
};

class ForceModeTest : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, GivesTheVelocityChangeOfItsMode) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = Ball("Ball", Vector3(0, 5, 0), 0.5f, 2);
  rb->useGravity = false;
  rb->angularDrag = 0;
  // The angular impulse row expects 50 rad/s, which the default limit would cut;
  // DragAngularLimitAndSleepAct shows a spin of 50 coming out as 7.
  rb->maxAngularVelocity = 100;
  Steps(1);
  // A solid sphere of 2 kg and radius 0.5 has I = 0.4 m r^2 = 0.2.
  if (c.torque)
    rb->AddTorque(Vector3(10, 0, 0), c.mode);
  else
    rb->AddForce(Vector3(10, 0, 0), c.mode);
  Steps(1);
  const float got = c.torque ? rb->angularVelocity().x : rb->velocity().x;
  EXPECT_NEAR(got, c.expected, c.expected * 0.02f);
}

// Force and Impulse divide by the mass (or by the inertia for torque), the other two modes do not;
// Force and Acceleration also multiply by the step. So 10 units give 10 / 2 x 0.02 = 0.1 as a
// Force and 10 / 2 = 5 as an Impulse, while a torque gives 10 / 0.2 x 0.02 = 1. The lambda names
// each case, and gtest needs those names unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, false, 10.0f / 2 * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, false, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, false, 10.0f / 2},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, false, 10.0f},
                                           ForceCase{"Torque", ForceMode::Force, true, 10.0f / 0.2f * 0.02f},
                                           ForceCase{"AngularImpulse", ForceMode::Impulse, true, 10.0f / 0.2f},
                                           ForceCase{"AngularVelocityChange", ForceMode::VelocityChange, true, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, ForcesFromSeveralFramesPileUpUntilTheNextFixedStep) {
  Rigidbody* rb = Ball("Ball", Vector3(0, 5, 0), 0.5f, 1);
  rb->useGravity = false;
  Steps(1);
  // Two frames of 0.01 s: the first has no fixed step, the second has one.
  rb->AddForce(Vector3(0, 0, 50));
  rt.Step(0.01f);
  EXPECT_FLOAT_EQ(rb->velocity().z, 0.0f);
  rb->AddForce(Vector3(0, 0, 50));
  rt.Step(0.01f);
  // Both pushes of 50 count for the whole fixed step: 100 N on 1 kg over 0.02 s is 2 m/s. If the
  // first frame's force were dropped, this would be 1.
  EXPECT_NEAR(rb->velocity().z, 100 * 0.02f, 1e-3f);
  // They are used up by that step.
  Steps(1);
  EXPECT_NEAR(rb->velocity().z, 100 * 0.02f, 1e-3f);
}

TEST_F(BodyTest, KinematicBodiesIgnoreForcesAndPushWhatTheyMoveInto) {
  Ground();
  Rigidbody* ball = Ball("Ball", Vector3(2, 0.5f, 0));
  Rigidbody* pusher = DynamicBox("Pusher", Vector3(0, 0.5f, 0));
  pusher->isKinematic = true;
  pusher->AddForce(Vector3(1000, 0, 0), ForceMode::Impulse);
  Steps(5);
  EXPECT_NEAR(pusher->transform()->position().x, 0.0f, 1e-4f);
  for (int i = 1; i <= 40; ++i) {
    // The target advances 0.1 m a step, so after 40 steps the pusher stands at x = 4 with its
    // front face at 4.5. The ball began at x = 2 and can only be past 4.4 if it was pushed along.
    pusher->MovePosition(Vector3(0.1f * i, 0.5f, 0));
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 4.0f, 1e-4f);
  EXPECT_GT(ball->transform()->position().x, 4.4f);
}

TEST_F(BodyTest, WritingTheTransformTeleportsTheBody) {
  Ground();
  Rigidbody* box = DynamicBox("Box", Vector3(0, 0.5f, 0));
  Steps(30);
  box->transform()->SetPosition(Vector3(20, 5.5f, -3));
  Steps(1);
  EXPECT_NEAR(box->transform()->position().x, 20, 1e-3f);
  EXPECT_NEAR(box->transform()->position().z, -3, 1e-3f);
  // One step of gravity lowers the box by about 4 mm, so a height near 5.5 shows that it was
  // placed there rather than dragged back to its old pose.
  EXPECT_GT(box->transform()->position().y, 5.3f);
  box->SetPosition(Vector3(-4, 0.5f, 0));
  // Read with no step between: a position set on the body shows in its centre of mass at once.
  EXPECT_NEAR(box->worldCenterOfMass().x, -4, 1e-4f);
}

TEST_F(BodyTest, DeactivatedAndDestroyedObjectsLeaveTheSimulation) {
  SceneObject* ground = Ground();
  Rigidbody* box = DynamicBox("Box", Vector3(0, 3, 0));
  box->gameObject()->SetActive(false);
  Steps(30);
  EXPECT_FLOAT_EQ(box->transform()->position().y, 3.0f);
  box->gameObject()->SetActive(true);
  Steps(100);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
  // The box has been resting on this ground, and must start to fall again once its support is
  // gone.
  World::Destroy(ground);
  Steps(30);
  EXPECT_LT(box->transform()->position().y, 0.0f);
}

TEST_F(BodyTest, FrozenRollStaysUprightWhileTheBodyTurns) {
  Ground();
  // A bike-like slab: tall, narrow and long, pushed sideways at the top while it turns.
  for (bool locked : {true, false}) {
    Rigidbody* bike = DynamicBox(locked ? "Locked" : "Free", Vector3(locked ? 0 : 10, 0.8f, 0), Vector3(0.2f, 1.6f, 2));
    if (locked) bike->constraints = RigidbodyConstraints::FreezeRotationZ;
    for (int i = 0; i < 150; ++i) {
      bike->AddTorque(Vector3(0, 2, 0));
      bike->AddRelativeForce(Vector3(0, 0, 5));
      // Direction and point are read anew each step, so the sideways push at the top edge follows
      // the slab as it yaws and keeps working to roll it.
      bike->AddForceAtPosition(bike->transform()->right() * 4.0f,
                               bike->transform()->TransformPoint(Vector3(0, 0.8f, 0)));
      Steps(1);
    }
    const Vector3 up = bike->transform()->up();
    const float yaw = bike->transform()->eulerAngles().y;
    if (locked) {
      EXPECT_GT(up.y, 0.99f) << "lean grew to " << std::acos(up.y) * math::Rad2Deg << " degrees";
      // The yaw may be reported near 360 for a small turn the other way, so the smaller of the two
      // angles is taken: 350 counts as 10 degrees.
      EXPECT_GT(std::min(yaw, 360 - yaw), 20.0f);
    } else {
      EXPECT_LT(up.y, 0.5f) << "the free slab should have fallen over";
    }
  }
}

TEST_F(BodyTest, FreezePositionHoldsAWorldAxis) {
  Rigidbody* rb = Ball("Ball", Vector3(0, 5, 0));
  rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  rb->AddForce(Vector3(3, 0, 0), ForceMode::VelocityChange);
  Steps(50);
  EXPECT_NEAR(rb->transform()->position().y, 5, 1e-4f);
  EXPECT_NEAR(rb->transform()->position().x, 3, 0.05f);
  // Gravity was on all along, so releasing the axis lets the ball drop about 0.8 m in 20 steps.
  rb->constraints = RigidbodyConstraints::None;
  Steps(20);
  EXPECT_LT(rb->transform()->position().y, 4.5f);
}

TEST_F(BodyTest, CentreOfMassAndInertiaComeFromTheCollidersUntilSet) {
  // Two equal boxes, one at the body's origin and one 2 m along x.
  Rigidbody* rb = DynamicBox("Body", Vector3(0, 5, 0));
  rb->useGravity = false;
  SceneObject* child = rt.world().CreateObject("Child", rb->transform());
  child->transform()->SetLocalPosition(Vector3(2, 0, 0));
  child->AddComponent<BoxCollider>();
  Steps(1);
  EXPECT_NEAR(rb->centerOfMass().x, 1, 1e-4f);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1, 1e-4f);
  const Vector3 computed = rb->inertiaTensor();
  rb->SetCenterOfMass(Vector3(0, -1, 0));
  // The centre is given in the body's space: 5 - 1 = 4 in the world, while the transform itself
  // must stay at 5.
  EXPECT_NEAR(rb->worldCenterOfMass().y, 4, 1e-4f);
  EXPECT_NEAR(rb->transform()->position().y, 5, 1e-4f);
  rb->ResetCenterOfMass();
  EXPECT_NEAR(rb->centerOfMass().x, 1, 1e-4f);
  rb->SetInertiaTensor(Vector3(5, 5, 5));
  EXPECT_EQ(rb->inertiaTensor(), Vector3(5, 5, 5));
  rb->AddTorque(Vector3(0, 10, 0), ForceMode::Impulse);
  Steps(1);
  // An angular impulse of 10 on the inertia of 5 set above gives 2 rad/s, so the override reaches
  // the simulation and not just the getter.
  EXPECT_NEAR(rb->angularVelocity().y, 2, 0.02f);
  rb->ResetInertiaTensor();
  EXPECT_NEAR(glm::length(rb->inertiaTensor() - computed), 0, 1e-4f);
}

TEST_F(BodyTest, ExplosionPushFallsLinearlyToTheRadius) {
  Rigidbody* near = Ball("Near", Vector3(2, 0, 0));
  Rigidbody* far = Ball("Far", Vector3(0, 0, 10));
  for (auto* rb : {near, far}) rb->useGravity = false;
  Steps(1);
  for (auto* rb : {near, far}) rb->AddExplosionForce(8, Vector3(0, 0, 0), 4, 0, ForceMode::Impulse);
  Steps(1);
  // The nearest point of the near ball is 1.5 m out: 8 x (1 - 1.5 / 4) = 5.
  EXPECT_NEAR(near->velocity().x, 5, 0.05f);
  EXPECT_NEAR(near->velocity().y, 0, 0.05f);
  // Its nearest point is 9.5 m out, beyond the radius of 4, so the push must be exactly zero.
  EXPECT_EQ(far->velocity(), Vector3(0));
  near->SetVelocity(Vector3(0));
  // The same explosion with a 2 after the radius, where 0 left y at rest above, must now lift the
  // ball too.
  near->AddExplosionForce(8, Vector3(0, 0, 0), 4, 2, ForceMode::Impulse);
  Steps(1);
  EXPECT_GT(near->velocity().y, 1.0f);
}

TEST_F(BodyTest, DragAngularLimitAndSleepAct) {
  Rigidbody* rb = Ball("Ball", Vector3(0, 5, 0));
  rb->useGravity = false;
  rb->drag = 1;
  rb->SetVelocity(Vector3(10, 0, 0));
  rb->SetAngularVelocity(Vector3(0, 50, 0));
  Steps(1);
  // A drag of 1 takes 1 x 0.02 of the speed in one step, 10 to 9.8.
  EXPECT_NEAR(rb->velocity().x, 10 * (1 - 0.02f), 1e-3f);
  EXPECT_NEAR(rb->angularVelocity().y, 7, 1e-3f);
  rb->Sleep();
  Steps(1);
  EXPECT_TRUE(rb->IsSleeping());
  const Vector3 at = rb->transform()->position();
  Steps(5);
  // Compared exactly: the ball was moving when put to sleep, and a sleeping body must not creep at
  // all.
  EXPECT_EQ(rb->transform()->position(), at);
  rb->WakeUp();
  rb->AddForce(Vector3(0, 0, 1), ForceMode::VelocityChange);
  Steps(1);
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_GT(rb->velocity().z, 0.9f);
}

TEST_F(BodyTest, PointVelocityIncludesTheSpin) {
  Rigidbody* rb = Ball("Ball", Vector3(0, 5, 0));
  rb->useGravity = false;
  rb->angularDrag = 0;
  rb->SetAngularVelocity(Vector3(0, 2, 0));
  // Spinning about y at 2 rad/s, a point 1 m along +x moves at 2 m/s toward -z.
  const Vector3 v = rb->GetPointVelocity(Vector3(1, 5, 0));
  EXPECT_NEAR(v.z, -2, 1e-4f);
}

namespace {
std::vector<Vector3> RunPile() {
  Runtime rt;
  auto* ground = rt.world().CreateObject("Ground");
  ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->size = Vector3(50, 1, 50);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 12; ++i) {
    auto* o = rt.world().CreateObject("Box" + std::to_string(i));
    // Boxes start 1.1 m apart in height but shifted and turned, so they tumble over each other and
    // a small difference in contact handling would grow into different end positions.
    o->transform()->SetPosition(Vector3(0.3f * (i % 3), 0.6f + 1.1f * i, 0.2f * (i % 2)));
    o->transform()->SetRotation(math::Euler(0, 17.0f * i, 0));
    o->AddComponent<BoxCollider>();
    bodies.push_back(o->AddComponent<Rigidbody>());
  }
  for (int i = 0; i < 200; ++i) rt.Step(0.02f);
  std::vector<Vector3> out;
  for (auto* b : bodies) out.push_back(b->transform()->position());
  return out;
}
}  // namespace

TEST(PhysicsDeterminism, SameInputsGiveTheSameResults) {
  const auto a = RunPile();
  const auto b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  // Exact equality on purpose, since a tolerance would hide a run that has begun to diverge.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "box " << i;
}

}  // namespace physics_test

namespace physics_test {

TEST_F(BodyTest, ContinuousCollisionStopsAFastBodyAThinWallWouldMiss) {
  StaticBox("Wall", Vector3(0, 5, 10), Vector3(4, 4, 0.1f));
  for (auto mode : {CollisionDetectionMode::Discrete, CollisionDetectionMode::ContinuousDynamic}) {
    Rigidbody* shot =
        Ball(mode == CollisionDetectionMode::Discrete ? "Discrete" : "Continuous", Vector3(0, 5, 0), 0.1f);
    shot->useGravity = false;
    shot->collisionDetectionMode = mode;
    shot->SetVelocity(Vector3(0, 0, 300));  // 6 m a step, against a 0.1 m wall
    // Without continuous detection the ball goes from z = 6 to z = 12 in one step and is at no
    // step's end inside the wall at z = 10.
    Steps(5);
    if (mode == CollisionDetectionMode::Discrete)
      EXPECT_GT(shot->transform()->position().z, 11.0f);
    else
      EXPECT_LT(shot->transform()->position().z, 10.0f);
    shot->gameObject()->SetActive(false);
  }
}

}  // namespace physics_test

namespace physics_test {

TEST_F(BodyTest, MeshCollidersCarryBodiesAndBrokenMeshesAreRefused) {
  // A concave ground: a 20 m quad as two triangles, wound either way.
  SceneObject* ground = Make("MeshGround", Vector3(0, 0, 0));
  ground->AddComponent<MeshCollider>()->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                                                {0, 2, 1, 0, 2, 3});
  Rigidbody* box = DynamicBox("Box", Vector3(0, 2, 0));
  // A convex hull body: a tetrahedron.
  SceneObject* tet = Make("Tet", Vector3(4, 2, 0));
  auto* hull = tet->AddComponent<MeshCollider>();
  hull->convex = true;
  hull->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2});
  Rigidbody* tetBody = tet->AddComponent<Rigidbody>();
  Steps(100);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
  EXPECT_GT(tetBody->transform()->position().y, -0.1f);
  EXPECT_LT(tetBody->transform()->position().y, 1.0f);
  RaycastHit hit;
  // This ray comes down on triangle 0, 2, 3, while the tetrahedron lands on 0, 2, 1, which is
  // wound the other way, so both windings are met.
  ASSERT_TRUE(Physics::Raycast(Vector3(-5, 3, 5), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.gameObject(), ground);
  EXPECT_NEAR(hit.distance, 3, 1e-3f);

  // Capturing has to start before the broken mesh is built and stepped, or its report would be
  // missed.
  testing_support::LogCapture logs;
  SceneObject* broken = Make("Broken", Vector3(0, 0, 30));
  broken->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
  Steps(1);
  EXPECT_TRUE(logs.Contains("Broken")) << "a triangle naming a missing vertex is reported with the object";
  // The ray passes where the broken mesh stands, well outside the 20 m ground, so a hit could only
  // come from a shape that should have been refused.
  EXPECT_FALSE(Physics::Raycast(Vector3(0.2f, 1, 30.1f), Vector3(0, -1, 0), 5));
}

}  // namespace physics_test
