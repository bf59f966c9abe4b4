// Obstacle classes and the vault over low walls.
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "hero/ObstacleHelper.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

struct ClassCase {
  const char* name;
  float height;
  float ceilingGap;    // free space above the top; < 0 for open sky
  float slopeDegrees;  // a ramp's tilt instead of a wall; 0 for a wall
  ObstacleType type;
};

class ObstacleClass : public HeroFixture, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ObstacleClass, ByHeightHeadroomAndSlope) {
  const ClassCase& c = GetParam();
  FlatGround();
  // A 1 m deep block whose near face is 1.5 m ahead, or a ramp tilted up toward it.
  if (c.slopeDegrees > 0)
    Box("Ramp", Vector3(0, 0.5f, 2.0f), Vector3(4, 0.1f, 4), "Default", Vector3(-c.slopeDegrees, 0, 0));
  else
    Box("Wall", Vector3(0, c.height * 0.5f, 2.0f), Vector3(4, c.height, 1));
  // The extra 0.5 is half the ceiling's own thickness. For a height of 0.8 and a gap of 1.9 its
  // centre is at 3.2 and its underside at 2.7, exactly the gap above the wall.
  if (c.ceilingGap >= 0) Box("Ceiling", Vector3(0, c.height + c.ceilingGap + 0.5f, 2.0f), Vector3(4, 1, 4));
  rt.Step(engine::Time::fixedDeltaTime());
  const Obstacle o = ObstacleHelper::FindObstacle(Vector3(0), Vector3(0, 0, 1), 3, 3, engine::AllLayers);
  EXPECT_EQ(o.Type, c.type);
  if (c.type != ObstacleType::None) {
    // The block is 1 m deep and centred at z = 2, which puts its near face at 1.5. The wall point
    // is expected at the height of the top edge, and the normal points back toward the hero, along
    // -z.
    EXPECT_NEAR(o.Distance, 1.5f, 0.01f);
    EXPECT_NEAR(o.WallPoint.y, c.height, 0.01f);
    EXPECT_NEAR(o.WallNormal.z, -1, 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ObstacleClass,
                         ::testing::Values(ClassCase{"JustUnderOneMetreIsLow", 0.99f, -1, 0, ObstacleType::ObstacleLow},
                                           ClassCase{"OneMetreIsMedium", 1.0f, -1, 0, ObstacleType::ObstacleMedium},
                                           ClassCase{"OneAndAHalfIsHigh", 1.5f, -1, 0, ObstacleType::ObstacleHigh},
                                           ClassCase{"ThreeMetresIsNone", 3.0f, -1, 0, ObstacleType::None},
                                           ClassCase{"TooLittleHeadroomIsNone", 0.8f, 1.9f, 0, ObstacleType::None},
                                           ClassCase{"EnoughHeadroomIsLow", 0.8f, 2.1f, 0, ObstacleType::ObstacleLow},
                                           ClassCase{"ASlopeIsNoWall", 0.8f, -1, 30, ObstacleType::None}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the table. clipState is read only for rows that vault, because the test returns
// before that check for the others.
struct VaultCase {
  const char* name;
  float height;
  bool vaults;
  const char* clipState;
};

class Vault : public HeroFixture, public ::testing::WithParamInterface<VaultCase> {};

TEST_P(Vault, AJumpAtALowWallVaultsOntoItInsteadOfJumping) {
  const VaultCase& c = GetParam();
  FlatGround();
  // The wall spans z = 1.0 to 1.8, so its near face is 1 m ahead of the hero, and its top is at
  // c.height.
  Box("Wall", Vector3(0, c.height * 0.5f, 1.4f), Vector3(4, c.height, 0.8f));
  SpawnHero(Vector3(0));
  Seconds(0.3f);
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  driver->command.jump = true;
  Steps(1);
  // At 2.0 m the wall falls into the high class, between 1.5 and 3.0, and the same key press must
  // give an ordinary jump in that very step.
  if (!c.vaults) {
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(controller->CurAnimState(), AnimState::Jump);
    return;
  }
  EXPECT_EQ(jumps, 0) << "a vault never starts a jump in the same step";
  EXPECT_EQ(controller->CurAnimState(), AnimState::Obstacle);
  // A vault must not push the body upward as a jump does, so the upward speed stays under 1.
  EXPECT_LT(body->velocity().y, 1.0f);
  Steps(8);  // past the cross-fade
  EXPECT_TRUE(InBaseState(c.clipState));
  auto* capsule = hero->GetComponent<engine::CapsuleCollider>();
  bool colliderWasOff = false;
  // Looks at the collider after each step, since it is off for only a part of the vault and a
  // single look at the end would miss that. If the vault outlasts 100 steps, the state check below
  // fails.
  for (int i = 0; i < 100 && controller->CurAnimState() == AnimState::Obstacle; ++i) {
    Steps(1);
    colliderWasOff = colliderWasOff || !capsule->enabled();
  }
  EXPECT_TRUE(colliderWasOff) << "the body passes over the edge without its collider";
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
  EXPECT_TRUE(capsule->enabled());
  // Half a second of ordinary physics shows that the collider really holds him: without it he
  // would sink through the wall's top.
  Seconds(0.5f);
  EXPECT_NEAR(Position().y, c.height, 0.12f) << "standing on the wall's top";
  EXPECT_EQ(jumps, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Vault,
                         ::testing::Values(VaultCase{"Low", 0.8f, true, "ClimbLow"},
                                           VaultCase{"Medium", 1.2f, true, "ClimbMedium"},
                                           VaultCase{"HighIsAnOrdinaryJump", 2.0f, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

using VaultReset = HeroFixture;

TEST_F(VaultReset, AResetMidVaultGivesTheColliderAndGravityBack) {
  FlatGround();
  Box("Wall", Vector3(0, 0.4f, 1.4f), Vector3(4, 0.8f, 0.8f));
  SpawnHero(Vector3(0));
  Seconds(0.3f);
  driver->command.jump = true;
  auto* capsule = hero->GetComponent<engine::CapsuleCollider>();
  // Runs only until the collider goes off, so that the reset falls in the middle of the vault and
  // not before or after it.
  for (int i = 0; i < 30 && capsule->enabled(); ++i) Steps(1);
  ASSERT_FALSE(capsule->enabled()) << "the vault took the collider";
  ASSERT_FALSE(body->useGravity);
  // The body has neither collider nor gravity at this point, as the two assertions have just
  // shown, so the reset itself has to give them back without waiting for the clip to finish.
  controller->Reset();
  EXPECT_TRUE(capsule->enabled());
  EXPECT_TRUE(body->useGravity || controller->AnimOnGround()) << "gravity back, or standing where none is needed";
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
  // The clip's own end must not leave the body in a half state either.
  Seconds(1.0f);
  EXPECT_TRUE(capsule->enabled());
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
}

}  // namespace
}  // namespace hero_test
