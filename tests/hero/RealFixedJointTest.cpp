/*
 * Checks an arm of two bones that bends so its hand meets a target. The fixture builds a small
 * hierarchy, shoulder to forearm to hand, places the joint component on the upper arm and wires it
 * by hand. Each test then moves the target, steps the runtime and compares where the hand ended
 * up.
 */
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "hero/RealFixedJoint.h"

namespace hero_test {
namespace {

using engine::Vector3;

class ArmReach : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::SceneObject* hand = nullptr;
  engine::SceneObject* target = nullptr;
  RealFixedJoint* joint = nullptr;

  void SetUp() override {
    engine::World& w = rt.world();
    engine::SceneObject* rig = w.CreateObject("Rig");
    engine::SceneObject* upper = w.CreateObject("UpperArm", rig->transform());
    engine::SceneObject* forearm = w.CreateObject("Forearm", upper->transform());
    // The forearm sits 1 from the shoulder and the hand 0.8 further on, which gives the arm length
    // of 1.8 that the tests expect.
    forearm->transform()->SetLocalPosition(Vector3(0, 1, 0));
    hand = w.CreateObject("Hand", forearm->transform());
    hand->transform()->SetLocalPosition(Vector3(0, 0.8f, 0));
    target = w.CreateObject("Target");
    joint = upper->AddComponent<RealFixedJoint>();
    joint->Forearm = forearm;
    joint->Hand = hand;
    joint->Target = target;
    joint->RooTransform = rig;
    joint->OfsetRotation = joint->ForearmOfsetRotation = joint->HandOfsetRotation = Vector3(0);
    joint->Transition = 1;
  }
};

TEST_F(ArmReach, TheHandReachesATargetWithinTheArmsLength) {
  // About 1.32 from the shoulder, so inside the reach of 1.8, and the arm has to bend.
  target->transform()->SetPosition(Vector3(1.1f, 0.7f, 0.2f));
  rt.Step();
  EXPECT_NEAR(joint->ArmLength(), 1.8f, 1e-5f);
  EXPECT_NEAR(engine::math::Distance(hand->transform()->position(), target->transform()->position()), 0, 1e-3f);
  rt.Step();
  EXPECT_NEAR(engine::math::Distance(hand->transform()->position(), target->transform()->position()), 0, 1e-3f)
      << "the solved pose holds from frame to frame";
}

TEST_F(ArmReach, AnOutOfReachTargetStretchesTheArmTowardIt) {
  target->transform()->SetPosition(Vector3(0, 0, 5));
  rt.Step();
  const Vector3 h = hand->transform()->position();
  // Bent just enough to stop short of a straight arm, the forearm pointing at the target.
  EXPECT_GT(engine::math::Magnitude(h), 1.8f - RealFixedJoint::ReachMargin);
  EXPECT_LT(engine::math::Magnitude(h), 1.8f);
  // The ratio is the cosine of the angle to the target's direction, so 0.98 allows roughly 11
  // degrees off.
  EXPECT_GT(h.z / engine::math::Magnitude(h), 0.98f);
}

TEST_F(ArmReach, APartialTransitionMovesOnlyPartWay) {
  target->transform()->SetPosition(Vector3(1.1f, 0.7f, 0.2f));
  joint->Transition = 0.5f;
  const Vector3 start = hand->transform()->position();
  rt.Step();
  const float rest = engine::math::Distance(hand->transform()->position(), target->transform()->position());
  // The hand starts about 1.57 from the target. At half transition it must have come closer
  // without arriving.
  EXPECT_GT(rest, 0.05f);
  EXPECT_LT(rest, engine::math::Distance(start, target->transform()->position()));
}

}  // namespace
}  // namespace hero_test
