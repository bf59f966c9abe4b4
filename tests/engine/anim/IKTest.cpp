/*
 * Checks the two-bone limb solver and the look-at solver on bare transforms, then both together
 * through an animator on a humanoid rig. The solver tests build bones in a world, fill in a goal
 * with its weights, solve once and measure world positions and rotations afterwards. In the
 * animator test the goals come from the IK hook, which Evaluate calls for each layer, so the pose,
 * the hook and the solvers all run inside one call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/IK.h"
#include "engine/object/World.h"
#include "tests/testing/CaseName.h"

namespace {

using engine::Vector3;

// isfinite is false for NaN as well as for both infinities.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An arm along +x: shoulder at the origin, elbow at 1, hand at 2, slightly bent
// toward -z so the bend side is known.
class TwoBone : public ::testing::Test {
 protected:
  // The world owns the three bones; the pointers below are borrowed and stay valid as long as the
  // bones are not destroyed.
  engine::World world;
  engine::Transform* upper = nullptr;
  engine::Transform* mid = nullptr;
  engine::Transform* end = nullptr;
  // Parents are created first because local positions count from them. Turning mid by -10 degrees
  // about y puts the hand near (1.985, 0, 0.174), which leaves the elbow on the -z side of the
  // line from shoulder to hand.
  void SetUp() override {
    upper = world.CreateObject("upper")->transform();
    mid = world.CreateObject("mid", upper)->transform();
    end = world.CreateObject("end", mid)->transform();
    mid->SetLocalPosition({1, 0, 0});
    end->SetLocalPosition({1, 0, 0});
    mid->SetLocalRotation(engine::math::Euler(0, -10, 0));
  }
  // Lengths are measured between world positions, so a solver that moved a bone instead of turning
  // it would show up as a changed length.
  float UpperLength() const { return glm::length(mid->position() - upper->position()); }
  float LowerLength() const { return glm::length(end->position() - mid->position()); }
};

// A hintWeight of 0 solves without a hint, and the bend side is then not checked.
struct Reach {
  Vector3 goal;
  Vector3 hint;
  float hintWeight;
};
class TwoBoneReach : public TwoBone, public ::testing::WithParamInterface<Reach> {};

TEST_P(TwoBoneReach, ReachableGoalIsReachedWithBonesKeptAndTheBendOnTheHintSide) {
  const Reach r = GetParam();
  engine::anim::TwoBoneGoal g;
  g.position = r.goal;
  g.positionWeight = 1;
  g.hint = r.hint;
  g.hintWeight = r.hintWeight;
  engine::anim::SolveTwoBone(upper, mid, end, g);
  EXPECT_LT(glm::length(end->position() - r.goal), 1e-3f);
  EXPECT_NEAR(UpperLength(), 1, 1e-4f);
  EXPECT_NEAR(LowerLength(), 1, 1e-4f);
  // Taking away the part along the shoulder-goal line leaves the sideways offsets of elbow and
  // hint, and a positive dot product puts them on the same side. This relies on the shoulder being
  // at the origin. For goal (1, 1, 0) and hint (0, 0, 5) the hint is already perpendicular, so the
  // elbow must have z above 0.
  if (r.hintWeight > 0) {
    // The elbow lies on the hint's side of the shoulder-goal line.
    const Vector3 u = glm::normalize(r.goal);
    const Vector3 elbow = mid->position() - u * glm::dot(mid->position(), u);
    const Vector3 hint = r.hint - u * glm::dot(r.hint, u);
    EXPECT_GT(glm::dot(elbow, hint), 0);
  }
}
// The goals lie between about 0.36 and 1.5 from the shoulder, inside the limb's reach of 2. The
// goal (1, 1, 0) comes twice with opposite hints, so the rest bend alone cannot satisfy both.
INSTANTIATE_TEST_SUITE_P(Goals, TwoBoneReach,
                         ::testing::Values(Reach{{1.2f, 0.5f, 0.3f}, {}, 0}, Reach{{0, 0, 1.5f}, {}, 0},
                                           Reach{{1.0f, 1.0f, 0}, {0, 0, 5}, 1}, Reach{{1.0f, 1.0f, 0}, {0, 0, -5}, 1},
                                           Reach{{0.3f, -0.2f, 0}, {0, 3, 0}, 1}),
                         [](const auto& info) {
                           return testing_support::CaseName("to", info.param.goal.x, info.param.goal.y,
                                                            info.param.goal.z, "hint", info.param.hint.x,
                                                            info.param.hint.y, info.param.hint.z);
                         });

// The goal is 10 away and the limb is 2 long, so the hand stops at (0, 2, 0) with the elbow half
// way. The elbow gets a wider tolerance because a small bend moves it much more than it shortens
// the limb: 0.02 sideways costs the hand only about 0.0004.
TEST_F(TwoBone, UnreachableGoalStretchesTheLimbStraightTowardIt) {
  engine::anim::TwoBoneGoal g;
  g.position = {0, 10, 0};
  g.positionWeight = 1;
  engine::anim::SolveTwoBone(upper, mid, end, g);
  ASSERT_TRUE(Finite(end->position()));
  EXPECT_LT(glm::length(end->position() - Vector3(0, 2, 0)), 1e-3f);
  EXPECT_LT(glm::length(mid->position() - Vector3(0, 1, 0)), 2e-2f);
}

// The goals are the shoulder itself, a point almost on it, and full stretch to either side. The
// limb is not reset in between, so each solve starts from the pose the one before left.
TEST_F(TwoBone, DegenerateGoalsLeaveNoNaN) {
  for (Vector3 goal : {Vector3(0, 0, 0), Vector3(1e-7f, 0, 0), Vector3(2, 0, 0), Vector3(-2, 0, 0)}) {
    engine::anim::TwoBoneGoal g;
    g.position = goal;
    g.positionWeight = 1;
    g.hint = mid->position();  // on the limb's own line
    g.hintWeight = 1;
    engine::anim::SolveTwoBone(upper, mid, end, g);
    EXPECT_TRUE(Finite(mid->position()) && Finite(end->position())) << goal.x;
    EXPECT_NEAR(UpperLength(), 1, 1e-4f);
  }
}

// Half weight aims at the point midway between the hand's start and the goal, about (0.99, 0.75,
// 0.09), which is within reach and can be hit exactly.
TEST_F(TwoBone, WeightsBlendPositionAndRotation) {
  const Vector3 before = end->position();
  engine::anim::TwoBoneGoal g;
  g.position = {0, 1.5f, 0};
  g.positionWeight = 0.5f;
  g.rotation = engine::math::Euler(0, 0, 90);
  g.rotationWeight = 1;
  engine::anim::SolveTwoBone(upper, mid, end, g);
  EXPECT_LT(glm::length(end->position() - glm::mix(before, g.position, 0.5f)), 1e-3f);
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_GT(std::abs(glm::dot(end->rotation(), g.rotation)), 0.9999f);
}

struct LookCase {
  float clamp;
  float expectedDegrees;
};
class LookAt : public ::testing::TestWithParam<LookCase> {};

// The target is level with the head and straight to its side, so facing it takes exactly 90
// degrees. The expected angles fit a limit of 180 * (1 - clamp): 0.5 allows 90 and 0.75 allows 45,
// 1 allows no turn, and 0 allows more than is needed.
TEST_P(LookAt, HeadTurnsTowardTheTargetWithinItsClamp) {
  engine::World world;
  auto* head = world.CreateObject("head")->transform();
  head->SetLocalPosition({0, 1.7f, 0});
  engine::anim::LookAtBone hb{head, {0, 0, 1}};
  engine::anim::LookAtWeights w;
  w.weight = 1;
  w.head = 1;
  w.clamp = GetParam().clamp;
  engine::anim::SolveLookAt({}, hb, {}, {10, 1.7f, 0}, w, {0, 0, 1});
  const Vector3 f = head->rotation() * Vector3(0, 0, 1);
  // Rounding can push f.z slightly past 1, where acos gives NaN. The angle carries no sign, so f.x
  // is checked separately.
  const float angle = std::acos(std::clamp(f.z, -1.0f, 1.0f)) * engine::math::Rad2Deg;
  EXPECT_NEAR(angle, GetParam().expectedDegrees, 0.1f);
  EXPECT_GE(f.x, -1e-4f) << "toward the target's side";
}
INSTANTIATE_TEST_SUITE_P(Clamps, LookAt,
                         ::testing::Values(LookCase{0, 90}, LookCase{0.5f, 90}, LookCase{0.75f, 45}, LookCase{1, 0}),
                         [](const auto& info) { return testing_support::CaseName("clamp", info.param.clamp); });

// The whole path through the animator: humanoid bones of the grey-box rig, goals
// set in the IK hook, solved after the pose.
class IKHandler : public engine::Behaviour, public engine::IAnimatorIKHandler {
 public:
  Vector3 hand{0.3f, 1.3f, 0.4f};
  Vector3 look{0, 1.6f, 10};
  // Layer indices in the order the hook was called, kept across evaluations.
  std::vector<int> layers;
  void OnAnimatorIK(int layer) override {
    layers.push_back(layer);
    auto* a = GetComponent<engine::Animator>();
    a->SetIKPosition(engine::AvatarIKGoal::RightHand, hand);
    a->SetIKPositionWeight(engine::AvatarIKGoal::RightHand, 1);
    a->SetLookAtPosition(look);
    a->SetLookAtWeight(1, 0.2f, 1, 0, 0.5f);
  }
};

// The rig's bones are built before the animator gets the avatar, and the handler is added before
// the first evaluation so that its goals count there.
TEST(AnimatorIK, HookGoalsAreSolvedOnTheHumanoidRig) {
  engine::World world;
  auto avatar = engine::Avatar::Load("anim/humanoid.json");
  ASSERT_TRUE(avatar->isHuman());
  engine::SceneObject* rig = world.CreateObject("Hero");
  avatar->Build(rig->transform());
  auto* a = rig->AddComponent<engine::Animator>();
  a->SetAvatar(avatar);
  a->SetRuntimeAnimatorController(engine::RuntimeAnimatorController::Load("anim/greybox.json"));
  auto* handler = rig->AddComponent<IKHandler>();
  a->Evaluate(1 / 60.f);
  EXPECT_EQ(handler->layers, (std::vector<int>{0, 1}));
  // The idle clip poses the rig before IK runs.
  engine::Transform* hips = a->GetBoneTransform(engine::HumanBodyBones::Hips);
  ASSERT_NE(hips, nullptr);
  // The expected height falls by 0.01 over 0.5 s and is read one frame in: 1.005 - 0.000333. The
  // clip has therefore advanced before it is sampled, and IK has left the hips alone.
  EXPECT_NEAR(hips->localPosition().y, 1.005f - 0.01f * (1 / 60.f) / 0.5f, 1e-5f);
  engine::Transform* hand = a->GetBoneTransform(engine::HumanBodyBones::RightHand);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->gameObject()->name, "hand.R");
  EXPECT_LT(glm::length(hand->position() - handler->hand), 1e-3f);
  ASSERT_NE(rig->transform()->FindDeep("Muzzle"), nullptr);

  // Look behind and up: the head turns, but no further than the clamp allows.
  handler->look = {-10, 1.6f, -10};
  a->Evaluate(1 / 60.f);
  engine::Transform* head = a->GetBoneTransform(engine::HumanBodyBones::Head);
  const Vector3 f = head->rotation() * Vector3(0, 0, 1);
  // The target is about 135 degrees away from +z. The upper bound is the 90 degrees that clamp 0.5
  // allows plus some slack, and the lower one proves that the head did turn.
  EXPECT_LE(std::acos(std::clamp(f.z, -1.0f, 1.0f)) * engine::math::Rad2Deg, 90.5f);
  EXPECT_GT(std::acos(std::clamp(f.z, -1.0f, 1.0f)) * engine::math::Rad2Deg, 45.0f);

  // A bone destroyed under the animator reads as missing and is skipped.
  world.DestroyImmediate(hand->gameObject());
  EXPECT_EQ(a->GetBoneTransform(engine::HumanBodyBones::RightHand), nullptr);
  // The hook still sets a goal for the right hand, so this solves with its bone gone. The local
  // hand pointer is dangling by now and must not be used.
  a->Evaluate(1 / 60.f);
}

}  // namespace
