// Bodies that interpolate are drawn between their last two steps, so 50 Hz
// physics under 60 Hz frames moves evenly on screen; fixed updates and the
// simulation keep the stepped pose.
#include "PhysicsFixture.h"

namespace physics_test {

// Writes down where its object is in each hook.
struct PoseProbe : Behaviour {
  std::vector<float> fixedX, updateX, lateX, bodyX;
  Rigidbody* body = nullptr;
  void FixedUpdate() override { fixedX.push_back(transform()->position().x); }
  void Update() override {
    updateX.push_back(transform()->position().x);
    if (body) bodyX.push_back(body->position().x);
  }
  void LateUpdate() override { lateX.push_back(transform()->position().x); }
};

class InterpolationTest : public PhysicsFixture {
 protected:
  static constexpr float Speed = 6.0f;
  Rigidbody* Glider(RigidbodyInterpolation mode) {
    Rigidbody* rb = Ball("Glider", Vector3(0, 10, 0));
    rb->useGravity = false;
    rb->angularDrag = 0;
    rb->interpolation = mode;
    rb->SetVelocity(Vector3(Speed, 0, 0));
    return rb;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Step(1.0f / 60.0f);
  }
};

TEST_F(InterpolationTest, AGliderIsDrawnEvenlyAt60FramesOver50Steps) {
  Rigidbody* rb = Glider(RigidbodyInterpolation::Interpolate);
  auto* probe = rb->gameObject()->AddComponent<PoseProbe>();
  probe->body = rb;
  Frames(6);
  const size_t from = probe->updateX.size();
  Frames(60);
  ASSERT_EQ(probe->updateX.size(), from + 60);
  const float perFrame = Speed / 60.0f;
  for (size_t i = from + 1; i < probe->updateX.size(); ++i) {
    const float d = probe->updateX[i] - probe->updateX[i - 1];
    EXPECT_GT(d, 0) << "frame " << i;
    EXPECT_NEAR(d, perFrame, perFrame * 0.02f) << "frame " << i;
  }
  // What late update and drawing see is the same drawn pose.
  for (size_t i = from; i < probe->updateX.size(); ++i) EXPECT_FLOAT_EQ(probe->lateX[i], probe->updateX[i]);
  // The steps see the simulated pose: on the 0.02 s grid, a whole step's travel apart.
  for (size_t i = 1; i < probe->fixedX.size(); ++i)
    EXPECT_NEAR(probe->fixedX[i] - probe->fixedX[i - 1], Speed * 0.02f, 1e-3f);
  // The body's own pose is the simulated one, also during the frame.
  for (size_t i = from; i < probe->updateX.size(); ++i) EXPECT_GE(probe->bodyX[i], probe->updateX[i] - 1e-4f);
}

TEST_F(InterpolationTest, WithoutInterpolationTheDrawnPoseJumpsByWholeSteps) {
  // The case above is not even by accident: the same glider, stepped plainly.
  Rigidbody* rb = Glider(RigidbodyInterpolation::None);
  auto* probe = rb->gameObject()->AddComponent<PoseProbe>();
  Frames(66);
  int still = 0;
  for (size_t i = 7; i < probe->updateX.size(); ++i)
    if (probe->updateX[i] == probe->updateX[i - 1]) ++still;
  EXPECT_GE(still, 8);
}

// Moves its object in Update at one frame, as game code teleporting a car does.
struct Teleporter : Behaviour {
  int frame = 0, at = 20;
  Vector3 to{0, 10, 50};
  void Update() override {
    if (++frame == at) transform()->SetPosition(to);
  }
};

TEST_F(InterpolationTest, ATeleportDuringTheFrameIsKeptAndNotDrawnAsASlide) {
  Rigidbody* rb = Glider(RigidbodyInterpolation::Interpolate);
  auto* tp = rb->gameObject()->AddComponent<Teleporter>();
  auto* probe = rb->gameObject()->AddComponent<PoseProbe>();
  Frames(30);
  // Frames after the teleport start from it; none is drawn back near the old track.
  const float tpZ = tp->to.z;
  EXPECT_NEAR(rb->transform()->position().z, tpZ, 1e-3f);
  const float x = rb->transform()->position().x;
  EXPECT_GT(x, 0);
  EXPECT_LT(x, Speed * 12 / 60.0f + 0.05f);
  for (size_t i = static_cast<size_t>(tp->at); i < probe->updateX.size(); ++i)
    EXPECT_LT(probe->updateX[i], Speed * 12 / 60.0f + 0.05f) << "frame " << i;
  // A pose written through the body at once is kept the same way.
  rb->SetPosition(Vector3(-5, 10, 0));
  Frames(1);
  EXPECT_LT(rb->transform()->position().x, -4.7f);
}

}  // namespace physics_test
