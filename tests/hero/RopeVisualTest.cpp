// The rope as it is drawn: the coil a shot lays out, the reveal and the
// straightening over time, a miss that shrinks back by itself and a caught
// object the line keeps following.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "hero/Rope.h"

namespace {

using engine::Vector3;
using RopeNamespace::Rope;
using RopeNamespace::RopePointsMaker;
using RopeNamespace::State;

// Each test gets a fresh runtime with a rope object parented to the hand, so moving the hand also
// moves the frame in which the line's points are stored.
class RopeVisual : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::SceneObject* hand = nullptr;
  Rope* rope = nullptr;
  engine::LineRenderer* line = nullptr;

  void SetUp() override {
    hand = rt.world().CreateObject("Hand");
    hand->transform()->SetPosition(Vector3(0, 1.5f, 0));
    engine::SceneObject* o = rt.world().CreateObject("Rope", hand->transform());
    line = o->AddComponent<engine::LineRenderer>();
    // Points are kept in the rope's local space, which is why WorldPoint has to transform them
    // before they can be compared with world positions.
    line->useWorldSpace = false;
    line->SetSharedMaterial(engine::render::Material::Create("Reveal"));
    rope = o->AddComponent<Rope>();
    rope->HookPlaceholder = hand;
  }
  // Adding 0.5 rounds to the nearest whole step. A plain cast would drop a step whenever the
  // division lands just under an integer, such as 4.9999 becoming 4.
  void Seconds(float s) {
    const int n = static_cast<int>(s / engine::Time::fixedDeltaTime() + 0.5f);
    for (int i = 0; i < n; ++i) rt.Step(engine::Time::fixedDeltaTime());
  }
  float Reveal() const { return line->material()->GetFloat("_Progress"); }
  Vector3 WorldPoint(int i) const { return line->transform()->TransformPoint(line->GetPosition(i)); }
};

TEST(RopeCoil, AFiftyMetreShotCoilsTheFirstTwentyMetresAndEndsAtFifty) {
  RopePointsMaker maker(Rope::CoilPhiSpeed, Rope::CoilMaxR, Rope::CoilMaxL, Rope::CoilDz);
  const auto& p = maker.CreateCurve(50);
  ASSERT_EQ(p.size(), 202u) << "the hand, 200 coil points, the far end";
  EXPECT_EQ(p.front(), Vector3(0));
  // 200 coil points over 20 m put them 0.1 m apart. Index 0 is the hand, so index 200 is the last
  // coil point and the straight rest runs from there to index 201.
  EXPECT_NEAR(p[200].z, 20, 0.01f);
  EXPECT_NEAR(std::hypot(p[200].x, p[200].y), 0, 0.002f) << "the coil closes on the axis at its length";
  EXPECT_NEAR(std::hypot(p[1].x, p[1].y), 0.1f, 0.002f) << "0.1 m wide at the hand";
  EXPECT_EQ(p.back(), Vector3(0, 0, 50));
  // Ten points a turn.
  EXPECT_NEAR(std::atan2(p[11].y, p[11].x), std::atan2(p[1].y, p[1].x), 1e-3f);
}

TEST(RopeCoil, AShortRopeCoilsItsWholeLengthAndStraighteningKeepsTheCoil) {
  RopePointsMaker maker(Rope::CoilPhiSpeed, Rope::CoilMaxR, Rope::CoilMaxL, Rope::CoilDz);
  // Taken by value on purpose: the copy is the snapshot that the maker's own points are compared
  // with after both straightening calls.
  const auto coil = maker.CreateCurve(5);
  ASSERT_EQ(coil.size(), 52u);
  const auto& half = maker.straighteningPoints(0.5f);
  ASSERT_EQ(half.size(), coil.size());
  for (size_t i = 0; i < coil.size(); ++i) {
    // Straightening by t scales the sideways offset by 1 - t and leaves z alone, so 0.5 halves x
    // and 1 puts the point on the axis.
    EXPECT_NEAR(half[i].x, coil[i].x * 0.5f, 1e-5f);
    EXPECT_NEAR(half[i].z, coil[i].z, 1e-5f);
  }
  const auto& straight = maker.straighteningPoints(1);
  EXPECT_NEAR(straight[10].x, 0, 1e-6f);
  EXPECT_NEAR(straight[10].y, 0, 1e-6f);
  EXPECT_EQ(maker.points(), coil) << "the coil itself is unchanged";
}

// The shot unrolls for 0.2 s and straightens for another 0.2 s. The checks fall at 0.1, 0.3 and
// 0.5 s, inside the phases rather than on their borders, so one step more or less does not change
// the expected state.
TEST_F(RopeVisual, AHitUnrollsStraightensAndStaysOnItsTarget) {
  const Vector3 target(0, 1.5f, 12);
  rope->ShootTarget(target, 0.2f, 0.2f, false);
  EXPECT_TRUE(rope->RopeEnabled());
  EXPECT_EQ(rope->CurrentState(), State::increasing);
  // The target is 12 m from the hand: 120 coil points at 0.1 m plus the two ends.
  EXPECT_EQ(line->positionCount(), 122);
  Seconds(0.1f);
  EXPECT_NEAR(Reveal(), 0.5f, 0.11f) << "half revealed halfway through the unrolling";
  Seconds(0.2f);
  EXPECT_EQ(rope->CurrentState(), State::straightening);
  Seconds(0.2f);
  EXPECT_EQ(rope->CurrentState(), State::decreasing);
  // An assert, since the lines below read points 0 and 1.
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_NEAR(engine::math::Distance(WorldPoint(0), hand->transform()->position()), 0, 1e-3f);
  EXPECT_NEAR(engine::math::Distance(WorldPoint(1), target), 0, 1e-3f);
  Seconds(1.0f);
  EXPECT_EQ(rope->CurrentState(), State::decreasing) << "a hit holds until the controller lets go";
  hand->transform()->SetPosition(Vector3(2, 3, 1));
  Seconds(0.02f);
  EXPECT_NEAR(engine::math::Distance(WorldPoint(0), hand->transform()->position()), 0, 1e-3f) << "follows the hand";
  // The parent has just moved, so the local far point must be recalculated for the same world
  // position to come out.
  EXPECT_NEAR(engine::math::Distance(WorldPoint(1), target), 0, 1e-3f);
}

// The target is exactly 1 m away, so the limit itself counts as too close. The state is already
// disabled when the call returns, without a step.
TEST_F(RopeVisual, AFixedTargetWithinAMetreShowsNoRope) {
  rope->ShootTarget(hand->transform()->position() + Vector3(0, 0, 1), 0.2f, 0.2f, false);
  EXPECT_EQ(rope->CurrentState(), State::disabled);
  EXPECT_FALSE(rope->RopeEnabled());
}

TEST_F(RopeVisual, AMissRetractsOnItsOwnAlongTheShotDirection) {
  const Vector3 dir = engine::math::Normalize(Vector3(0, 1, 1));
  rope->ShootFail(dir, 30, 0.2f, 0.2f, false);
  EXPECT_TRUE(rope->FailShoot());
  hand->transform()->SetPosition(Vector3(5, 1.5f, 0));
  Seconds(0.02f);
  // The end point is measured from the hand's present position, not from where the shot began: 30
  // m along the diagonal from (5, 1.5, 0) is about (5, 22.7, 21.2).
  EXPECT_NEAR(engine::math::Distance(rope->TargetPoint(), Vector3(5, 1.5f, 0) + dir * 30.0f), 0, 1e-3f)
      << "a miss always reaches its full length ahead of the hand";
  // This brings the total to 0.42 s, just past the 0.4 s of unrolling and straightening, so the
  // shrinking has only begun and most of the line must still be revealed.
  Seconds(0.4f);
  EXPECT_EQ(rope->CurrentState(), State::dragDecreasing) << "straight, then shrinking back unasked";
  EXPECT_NEAR(engine::math::Distance(WorldPoint(1), rope->TargetPoint()), 0, 1e-3f);
  EXPECT_GT(Reveal(), 0.5f) << "it shrinks from full length";
  Seconds(0.12f);
  EXPECT_EQ(rope->CurrentState(), State::disabled);
  EXPECT_FALSE(rope->RopeEnabled());
}

// Unlike a miss, a caught object holds the rope in the decreasing state until Decrease is called.
// Only then does the line shrink, and it is gone within 0.14 s.
TEST_F(RopeVisual, ADraggedObjectKeepsTheLineUntilTheRopeIsLetGo) {
  engine::SceneObject* crate = rt.world().CreateObject("Crate");
  crate->transform()->SetPosition(Vector3(0, 0.5f, 8));
  const Vector3 offset(0, 0.5f, -0.5f);
  rope->ShootMovingTarget(crate->transform(), offset, 0.2f, 0.2f, false);
  Seconds(0.5f);
  ASSERT_EQ(rope->CurrentState(), State::decreasing);
  crate->transform()->SetPosition(Vector3(1, 0.5f, 5));
  Seconds(0.02f);
  // The end is the object's current position plus the offset, here (1, 1, 4.5), so the line
  // follows the crate after it has been hit.
  EXPECT_NEAR(engine::math::Distance(WorldPoint(1), Vector3(1, 0.5f, 5) + offset), 0, 1e-3f);
  rope->Decrease();
  Seconds(0.04f);
  EXPECT_EQ(rope->CurrentState(), State::dragDecreasing);
  EXPECT_LT(Reveal(), 1.0f);
  Seconds(0.1f);
  EXPECT_EQ(rope->CurrentState(), State::disabled);
  EXPECT_FALSE(rope->RopeEnabled());
}

TEST_F(RopeVisual, DisableHidesAtOnceFromAnyState) {
  rope->ShootTarget(Vector3(0, 1.5f, 20), 0.2f, 0.2f, false);
  Seconds(0.25f);
  ASSERT_EQ(rope->CurrentState(), State::straightening);
  // No step runs between this call and the checks, so Disable itself must change the state and
  // hide the line.
  rope->Disable();
  EXPECT_EQ(rope->CurrentState(), State::disabled);
  EXPECT_FALSE(rope->RopeEnabled());
  // A new shot after a disable starts over with a full coil.
  rope->ShootTarget(Vector3(0, 1.5f, 20), 0.2f, 0.2f, false);
  EXPECT_EQ(rope->CurrentState(), State::increasing);
  // 20 m again gives 200 coil points and two ends, so nothing of the half-straightened shot is
  // left over.
  EXPECT_EQ(line->positionCount(), 202);
}

}  // namespace
