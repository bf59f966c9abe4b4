// Street props that stand still until hit hard, then fly under a speed limit,
// and stand back in place when their sector comes back.
#include <gtest/gtest.h>

#include <string>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "world/PseudoDynamicObject.h"

namespace {

using engine::Vector3;

// Puts a box-shaped prop on flat ground in a bare runtime, breaks it loose in several ways and
// reads how it moves. It comes loose through a hand-made collision, a simulated crash or a direct
// ReplaceOnDynamic call; Body() is null before that and gives the new rigidbody after it. A push
// shows in the velocity once Steps() has advanced the physics, so the order is push, step, read.
// Deactivating and reactivating the bench undoes it all.
class Props : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::SceneObject* bench = nullptr;
  PseudoDynamicObject* prop = nullptr;

  // The ground's top and the bench's underside both lie at y = 0 (-0.5 + 1/2 and 0.5 - 1/2). The
  // bench is turned about y so that a reset to the identity rotation cannot pass for a return to
  // the start.
  void SetUp() override {
    engine::SceneObject* ground = rt.world().CreateObject("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->size = Vector3(200, 1, 200);
    bench = rt.world().CreateObject("Bench");
    bench->transform()->SetPositionAndRotation(Vector3(0, 0.5f, 0), engine::math::Euler(0, 30, 0));
    bench->AddComponent<engine::BoxCollider>()->size = Vector3(2, 1, 0.6f);
    prop = bench->AddComponent<PseudoDynamicObject>();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Step(engine::Time::fixedDeltaTime());
  }
  float Speed() const { return engine::math::Magnitude(prop->Body()->velocity()); }
};

struct ImpactCase {
  const char* name;
  float impulse;
  bool breaksLoose;
};

class PropImpact : public Props, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(PropImpact, OnlyAHardEnoughHitBreaksItLooseAndTheHitterKeepsItsSpeed) {
  const ImpactCase& c = GetParam();
  engine::SceneObject* car = rt.world().CreateObject("Car");
  car->transform()->SetPosition(Vector3(-5, 1, 0));
  auto* carBody = car->AddComponent<engine::Rigidbody>();
  car->AddComponent<engine::BoxCollider>()->size = Vector3(2, 1, 4);
  Steps(1);
  // No step follows, so the speed checked below comes from here or from OnCollisionEnter. Breaking
  // loose gives the car the 12 of relativeVelocity; a weaker hit leaves the 3.
  carBody->SetVelocity(Vector3(3, 0, 0));  // what the solver left it after the bump
  engine::Collision hit;
  hit.rigidbody = carBody;
  hit.gameObject = car;
  hit.relativeVelocity = Vector3(12, 0, 0);
  // Negative x, against the car's travel: comparing the signed x with the threshold would leave
  // even the 5000 case static.
  hit.impulse = Vector3(-c.impulse, 0, 0);
  prop->OnCollisionEnter(hit);
  EXPECT_EQ(prop->AlreadyDynamic(), c.breaksLoose);
  EXPECT_EQ(prop->Body() != nullptr, c.breaksLoose);
  EXPECT_NEAR(carBody->velocity().x, c.breaksLoose ? 12.0f : 3.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Impulses, PropImpact,
                         ::testing::Values(ImpactCase{"JustBelow", 999, false},
                                           ImpactCase{"AtTheThreshold", 1000, true}, ImpactCase{"Hard", 5000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Props, AHeavyBodyDrivingIntoItKnocksItLoose) {
  engine::SceneObject* truck = rt.world().CreateObject("Truck");
  truck->transform()->SetPosition(Vector3(-6, 1.1f, 0));
  auto* body = truck->AddComponent<engine::Rigidbody>();
  body->mass = 3000;
  // The truck's underside hangs at 1.1 - 1 = 0.1 above the ground; with gravity it would sink
  // before the hit.
  body->useGravity = false;
  truck->AddComponent<engine::BoxCollider>()->size = Vector3(3, 2, 3);
  Steps(1);
  body->SetVelocity(Vector3(20, 0, 0));
  // Ends at the step that frees the prop; the 50 bounds the wait if no hit comes.
  for (int i = 0; i < 50 && !prop->AlreadyDynamic(); ++i) Steps(1);
  ASSERT_TRUE(prop->AlreadyDynamic());
  ASSERT_NE(prop->Body(), nullptr);
  EXPECT_NEAR(prop->Body()->mass, 100, 1e-4f);
}

TEST_F(Props, AKickedPropIsHeldToItsTopSpeedForFiveSeconds) {
  // An impulse of 10000 on a mass of 100 makes 100 m/s, above the limit of 75.
  prop->ReplaceOnDynamic(Vector3(100 * 100, 0, 0), Vector3(0));
  ASSERT_NE(prop->Body(), nullptr);
  prop->Body()->useGravity = false;
  Steps(1);
  EXPECT_NEAR(Speed(), 75, 0.5f) << "100 m/s is slowed to 75";
  prop->Body()->SetVelocity(Vector3(0, 0, 90));
  Steps(1);
  EXPECT_NEAR(Speed(), 75, 0.5f);
  // Two steps have already run, so these pass the five seconds even if the cast drops a fraction
  // of a step.
  Steps(static_cast<int>(5.0f / engine::Time::fixedDeltaTime()));
  prop->Body()->SetVelocity(Vector3(0, 0, 90));
  Steps(1);
  EXPECT_NEAR(Speed(), 90, 0.5f) << "the clamp ends after five seconds";
}

TEST_F(Props, ASecondPushUsesTheSameBody) {
  prop->ReplaceOnDynamic(Vector3(0), Vector3(0));
  engine::Rigidbody* first = prop->Body();
  // 500 / 100 adds 5 m/s upward, less one step of gravity in the check below.
  prop->ReplaceOnDynamic(Vector3(0, 500, 0), Vector3(0, 50, 0));
  EXPECT_EQ(prop->Body(), first);
  std::vector<engine::Rigidbody*> bodies;
  bench->GetComponents<engine::Rigidbody>(bodies);
  EXPECT_EQ(bodies.size(), 1u);
  Steps(1);
  EXPECT_NEAR(prop->Body()->velocity().y, 5 - 9.81f * engine::Time::fixedDeltaTime(), 0.05f);
  EXPECT_GT(engine::math::Magnitude(prop->Body()->angularVelocity()), 0.01f) << "the direction spins it";
}

TEST_F(Props, APullRightAfterBreakingLooseMovesItAtOnce) {
  // The rope drag's order: loose first, then a velocity change at the point the rope caught.
  bench->transform()->SetPosition(Vector3(0, 3, 0));  // on a shelf out of the ground's way
  Steps(1);
  prop->ReplaceOnDynamic(Vector3(0), Vector3(0));
  // VelocityChange leaves out the mass, so 5 and -8 arrive as m/s. The offset crossed with the
  // push is (-0.1, 4, 2.5), not zero, hence the spin.
  prop->Body()->AddForceAtPosition(Vector3(0, 5, -8), bench->transform()->position() + Vector3(0.5f, 0.2f, -0.3f),
                                   engine::ForceMode::VelocityChange);
  Steps(1);
  const Vector3 v = prop->Body()->velocity();
  EXPECT_NEAR(v.z, -8, 0.05f);
  EXPECT_NEAR(v.y, 5 - 9.81f * engine::Time::fixedDeltaTime(), 0.05f);
  EXPECT_GT(engine::math::Magnitude(prop->Body()->angularVelocity()), 0.1f) << "caught off its centre, it tumbles";
}

TEST_F(Props, AStreamedOutPropIsBackInPlaceAndStaticWhenItsSectorReturns) {
  const Vector3 start = bench->transform()->position();
  const engine::Quaternion startRotation = bench->transform()->rotation();
  prop->ReplaceOnDynamic(Vector3(0, 800, 600), Vector3(30, 0, 0));
  Steps(30);
  // Without this, a prop that had never moved would pass the return checks below.
  ASSERT_GT(engine::math::Distance(bench->transform()->position(), start), 1.0f);

  bench->SetActive(false);
  Steps(1);
  bench->SetActive(true);
  Steps(1);
  EXPECT_FALSE(prop->AlreadyDynamic());
  EXPECT_EQ(prop->Body(), nullptr);
  EXPECT_EQ(bench->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_NEAR(engine::math::Distance(bench->transform()->position(), start), 0, 1e-4f);
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  EXPECT_NEAR(std::abs(engine::math::Dot(bench->transform()->rotation(), startRotation)), 1, 1e-4f);
  Steps(30);
  EXPECT_NEAR(engine::math::Distance(bench->transform()->position(), start), 0, 1e-3f) << "static again";

  // And it can break loose a second time.
  prop->ReplaceOnDynamic(Vector3(0, 800, 0), Vector3(0));
  ASSERT_NE(prop->Body(), nullptr);
  Steps(10);
  EXPECT_GT(bench->transform()->position().y, start.y + 0.5f);
}

TEST_F(Props, SwitchingOffOnlyTheComponentLeavesALoosePropLoose) {
  prop->ReplaceOnDynamic(Vector3(0, 800, 0), Vector3(0));
  Steps(5);
  // The object itself stays active, unlike in the streaming test, so the body and the loose state
  // must survive.
  prop->SetEnabled(false);
  Steps(1);
  EXPECT_TRUE(prop->AlreadyDynamic());
  EXPECT_NE(bench->GetComponent<engine::Rigidbody>(), nullptr);
}

}  // namespace
