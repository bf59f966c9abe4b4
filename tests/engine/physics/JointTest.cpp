#include "PhysicsFixture.h"

namespace physics_test {

class JointTest : public PhysicsFixture {
 protected:
  // A door 1 m wide hanging on a vertical hinge at its left edge.
  HingeJoint* Door(Rigidbody*& body) {
    body = DynamicBox("Door", Vector3(0.5f, 2, 0), Vector3(1, 2, 0.1f), 10);
    body->useGravity = false;
    auto* h = body->gameObject()->AddComponent<HingeJoint>();
    h->anchor = Vector3(-0.5f, 0, 0);
    h->axis = Vector3(0, 1, 0);
    return h;
  }
};

TEST_F(JointTest, HingeKeepsItsLimitsAndLetsGoWhenTheyAreOff) {
  Rigidbody* door;
  HingeJoint* h = Door(door);
  h->useLimits = true;
  h->limits = {-30, 45};
  // Swung hard against each stop: a short overshoot on impact, then held at the stop.
  for (auto [sign, stop] : {std::pair{1, 45.0f}, std::pair{-1, -30.0f}}) {
    float extreme = 0;
    for (int i = 0; i < 100; ++i) {
      door->AddTorque(Vector3(0, 60.0f * sign, 0));
      Steps(1);
      extreme = sign > 0 ? std::max(extreme, h->angle()) : std::min(extreme, h->angle());
    }
    EXPECT_NEAR(h->angle(), stop, 0.5f);
    EXPECT_LT(std::abs(extreme - stop), 6.0f);
  }
  EXPECT_NEAR(door->transform()->eulerAngles().y, 330, 0.5f);
  // The hinge edge stays where it was.
  EXPECT_NEAR(glm::length(h->worldAnchor() - Vector3(0, 2, 0)), 0, 0.02f);
  h->SetUseLimits(false);
  float extreme = 0;
  for (int i = 0; i < 100; ++i) {
    door->AddTorque(Vector3(0, -60, 0));
    Steps(1);
    extreme = std::min(extreme, h->angle());
  }
  EXPECT_LT(extreme, -60.0f);
}

TEST_F(JointTest, HingeMotorDrivesTowardItsSpeed) {
  Rigidbody* door;
  HingeJoint* h = Door(door);
  h->useMotor = true;
  h->motor = {90, 500};
  Steps(25);  // half a second at 90 degrees per second
  EXPECT_NEAR(std::abs(h->angle()), 45, 5);
}

TEST_F(JointTest, FixedJointCarriesTheOtherBody) {
  Ground();
  Rigidbody* a = DynamicBox("A", Vector3(0, 3, 0));
  Rigidbody* b = DynamicBox("B", Vector3(1.5f, 3, 0));
  auto* j = b->gameObject()->AddComponent<FixedJoint>();
  j->connectedBody = a;
  a->AddTorque(Vector3(0, 20, 0), ForceMode::Impulse);
  Steps(100);
  EXPECT_NEAR(glm::length(a->transform()->position() - b->transform()->position()), 1.5f, 0.05f);
}

TEST_F(JointTest, RagdollChainSettlesInOnePiece) {
  Ground();
  // Four limbs, each a 0.6 m capsule, hanging from each other along x, dropped from 2 m.
  std::vector<Rigidbody*> bones;
  for (int i = 0; i < 4; ++i) {
    SceneObject* o = Make("Bone" + std::to_string(i), Vector3(0.6f * i, 2, 0), "SmallDynamic");
    auto* cap = o->AddComponent<CapsuleCollider>();
    cap->direction = 0;
    cap->radius = 0.1f;
    cap->height = 0.6f;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = 5;
    if (i > 0) {
      auto* j = o->AddComponent<CharacterJoint>();
      j->connectedBody = bones.back();
      j->anchor = Vector3(-0.3f, 0, 0);
      j->axis = Vector3(1, 0, 0);
      j->swing1Limit.limit = 30;
      j->swing2Limit.limit = 30;
    }
    bones.push_back(rb);
  }
  bones[0]->AddForce(Vector3(0, 0, 15), ForceMode::Impulse);
  Steps(250);
  for (size_t i = 0; i < bones.size(); ++i) {
    EXPECT_LT(glm::length(bones[i]->velocity()), 0.1f) << i;
    EXPECT_LT(bones[i]->transform()->position().y, 0.3f) << i;
    if (i > 0) {
      const Vector3 end = bones[i - 1]->transform()->TransformPoint(Vector3(0.3f, 0, 0));
      const Vector3 start = bones[i]->transform()->TransformPoint(Vector3(-0.3f, 0, 0));
      EXPECT_LT(glm::length(end - start), 0.05f) << "joint " << i << " came apart";
    }
  }
}

}  // namespace physics_test

namespace physics_test {

TEST_F(JointTest, AJointSwitchedOffAndOnKeepsItsRestPose) {
  Rigidbody* door;
  HingeJoint* h = Door(door);
  h->useLimits = true;
  h->limits = {-10, 10};
  Steps(1);
  door->AddTorque(Vector3(0, 100, 0));
  Steps(30);
  EXPECT_NEAR(h->angle(), 10, 1.5f);
  door->gameObject()->SetActive(false);
  door->gameObject()->SetActive(true);
  Steps(1);
  // Still measured from the first pose, so still at the stop.
  EXPECT_NEAR(h->angle(), 10, 1.5f);
}

}  // namespace physics_test
