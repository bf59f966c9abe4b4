/*
 * Steps a simulated world and checks how the hero walks, turns, crouches, jumps, lands, climbs,
 * swims and meets a wall at speed. A test builds its surroundings from boxes, spawns the hero,
 * sets commands through the stick or the driver and advances time, then reads position, capsule,
 * animator or controller. Jumps are counted by a callback that has to be added before the step
 * under test. Loops that wait for an event have a step limit, so a hero who never gets there fails
 * a check instead of hanging the run.
 */
#include <cmath>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

using Locomotion = HeroFixture;

struct SpeedCase {
  const char* name;
  float deflection;
  bool sprint;
  float clipSpeed;  // metres per second of the clip the blend settles on
};

class LocomotionSpeed : public HeroFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(LocomotionSpeed, MovesAtTheClipsSpeed) {
  const SpeedCase& c = GetParam();
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  Stick(Vector3(0, 0, 1), c.deflection, c.sprint);
  // The first second lets the blend settle and is not measured. The next one is, so the metres
  // moved equal the speed: for Run, 4.0 with 5 percent either way accepts 3.8 to 4.2.
  Seconds(1.0f);
  const Vector3 start = Position();
  Seconds(1.0f);
  const Vector3 moved = Position() - start;
  EXPECT_NEAR(moved.z, c.clipSpeed, c.clipSpeed * 0.05f);
  EXPECT_NEAR(moved.x, 0, 0.05f);
  EXPECT_NEAR(Position().y, 0, 0.05f) << "root motion never lifts the body off flat ground";
  EXPECT_TRUE(controller->AnimOnGround());
}

INSTANTIATE_TEST_SUITE_P(Clips, LocomotionSpeed,
                         ::testing::Values(SpeedCase{"Walk", 0.5f, false, 1.5f}, SpeedCase{"Run", 1.0f, false, 4.0f},
                                           SpeedCase{"Sprint", 1.0f, true, 7.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Locomotion, TurnsTowardTheCommandAndThenRunsThatWay) {
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  Stick(Vector3(1, 0, 0));
  Seconds(1.0f);
  // Facing +x is a yaw of 90 degrees. DeltaAngle wraps around the circle, so a yaw given as -270
  // would pass as well.
  EXPECT_NEAR(engine::math::DeltaAngle(Yaw(), 90.0f), 0, 5.0f);
  const Vector3 start = Position();
  Seconds(0.5f);
  // More than 1.5 m in half a second is over 3 m/s, which the 1.5 m/s walk cannot reach.
  EXPECT_GT(Position().x - start.x, 1.5f);
  EXPECT_NEAR(Position().z - start.z, 0, 0.1f);
}

TEST_F(Locomotion, CrouchShrinksTheCapsuleAndStandingRestoresIt) {
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  auto* capsule = hero->GetComponent<engine::CapsuleCollider>();
  driver->command.crouch = true;
  Seconds(0.8f);
  EXPECT_EQ(controller->CurAnimState(), AnimState::Crouch);
  // Crouched height is 1.8 * 0.6 = 1.08, and the centre drops to half of that, 0.54. The capsule
  // therefore shrinks from the top while its lower end stays at the feet.
  EXPECT_NEAR(capsule->height, 1.8f * 0.6f, 0.011f);
  EXPECT_NEAR(capsule->center.y, 0.54f, 0.011f);
  EXPECT_TRUE(controller->MainAnimator()->GetBool("Crouch"));

  // The crouch command is still held here, so the jump request meets a crouching hero.
  driver->command.jump = true;
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  Steps(1);
  EXPECT_EQ(jumps, 0) << "no jump from a crouch";

  driver->command.crouch = false;
  Seconds(0.8f);
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
  EXPECT_NEAR(capsule->height, 1.8f, 0.011f);
  EXPECT_NEAR(capsule->center.y, 0.9f, 0.011f);
}

TEST_F(Locomotion, JumpsRisesWithoutLandingAtOnceAndLandsBackOnTheGround) {
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  Seconds(0.5f);
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  driver->command.jump = true;
  Steps(1);
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(controller->CurAnimState(), AnimState::Jump);
  Steps(10);
  EXPECT_FALSE(controller->AnimOnGround()) << "rising fast keeps the take-off from reading as a landing";
  EXPECT_GT(Position().y, 1.5f);
  float top = 0;
  // Follows the flight for at most 150 steps and keeps the highest point seen. The loop ends on
  // the first step that reports ground, so the state checks below see the moment of landing.
  for (int i = 0; i < 150 && !controller->AnimOnGround(); ++i) {
    Steps(1);
    top = std::max(top, Position().y);
  }
  EXPECT_GT(top, 3.0f);
  EXPECT_TRUE(controller->AnimOnGround());
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
  Seconds(0.5f);
  EXPECT_NEAR(Position().y, 0, 0.05f);
}

TEST_F(Locomotion, JumpIsRefusedTooSoonAfterBeingInTheAir) {
  FlatGround();
  SpawnHero(Vector3(0, 0.5f, 0));  // dropped a little: airborne for the first steps
  controller->advancedSettings.jumpRepeatDelayTime = 1.0f;
  // -1 marks an event that has not happened yet; the loop relies on that to record the first
  // grounded step and to stop at the jump.
  double jumpedAt = -1, lastAir = -1, groundedAt = -1;
  controller->JumpEvent.Add([&] { jumpedAt = engine::Time::time(); });
  // The command is given again before each step, so the first step that allows a jump takes it,
  // and the callback notes the time.
  for (int i = 0; i < 150 && jumpedAt < 0; ++i) {
    driver->command.jump = true;
    Steps(1);
    // The test on jumpedAt keeps the jump's own step, which may already read as airborne, from
    // replacing the last moment of the drop.
    if (!controller->AnimOnGround() && jumpedAt < 0) lastAir = engine::Time::time();
    if (controller->AnimOnGround() && InBaseState("Grounded") && groundedAt < 0) groundedAt = engine::Time::time();
  }
  ASSERT_GT(lastAir, 0);
  ASSERT_GT(jumpedAt, 0);
  EXPECT_GT(jumpedAt - groundedAt, 0.5) << "standing and grounded, yet still refused while the delay runs";
  // The delay runs from the last step in the air: with 1.0 s set, the jump must come 1.0 s after
  // lastAir, give or take 0.021 s.
  EXPECT_NEAR(jumpedAt - lastAir, 1.0, 0.021);
}

// Each row sets one flag alone, so that condition has to refuse the jump without help from the
// others.
struct RefusalCase {
  const char* name;
  bool aim, crouch, ceiling, die;
};

class JumpRefusal : public HeroFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(JumpRefusal, NoJump) {
  const RefusalCase& c = GetParam();
  FlatGround();
  // 0.4 m of headroom above the capsule: the probe reaches 0.5 m past its top.
  if (c.ceiling) Box("Ceiling", Vector3(0, 1.8f + 0.4f + 0.25f, 0), Vector3(4, 0.5f, 4));
  SpawnHero(Vector3(0, 0, 0));
  driver->edit = [c](auto& cmd) {
    cmd.AttackState->Aim = c.aim;
    cmd.crouch = c.crouch;
    cmd.die = c.die;
  };
  Seconds(0.6f);
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  // Asks on five steps in a row, so the refusal has to last and not merely delay the jump by a
  // step.
  for (int i = 0; i < 5; ++i) {
    driver->command.jump = true;
    Steps(1);
  }
  EXPECT_EQ(jumps, 0);
}

INSTANTIATE_TEST_SUITE_P(States, JumpRefusal,
                         ::testing::Values(RefusalCase{"Aiming", true, false, false, false},
                                           RefusalCase{"Crouching", false, true, false, false},
                                           RefusalCase{"UnderACeiling", false, false, true, false},
                                           RefusalCase{"Dead", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Locomotion, ALandingWithAHandlerStopsTheBodyAndReportsTheFall) {
  FlatGround();
  SpawnHero(Vector3(0, 4, 0));
  // The stick stays pushed forward, so the zero x and z speeds at the end cannot come from a
  // missing command.
  Stick(Vector3(0, 0, 1));
  int calls = 0;
  Vector3 reported(0);
  controller->SetOnFallImpactCallback([&](const Vector3& v) {
    ++calls;
    reported = v;
  });
  // Stops on the step that reports the impact, so the velocity is read before walking can start
  // again.
  for (int i = 0; i < 100 && calls == 0; ++i) Steps(1);
  ASSERT_EQ(calls, 1);
  EXPECT_LT(reported.y, -3.0f) << "the velocity sampled on the way down";
  EXPECT_EQ(controller->Velocity().x, 0);
  EXPECT_EQ(controller->Velocity().z, 0);
}

TEST_F(Locomotion, WalksUpAStepAndASlope) {
  FlatGround();
  // The step is 0.2 m high and reaches from z = 3 to z = 5, so the first check, near z = 4.5,
  // finds the hero on top of it.
  Box("Step", Vector3(0, 0.1f, 4), Vector3(4, 0.2f, 2));
  // A 15 degree ramp rising along +z from z = 7.
  const float angle = 15.0f, length = 8.0f;
  const float rad = angle * 3.14159265f / 180.0f;
  // Half the ramp's rise, sin(15) * 4 = 1.04, lifts the centre, and 0.25 * cos(15) = 0.24 takes
  // off half the thickness. The top face thus starts at 0.2 m near z = 5, level with the step, and
  // leaves no second edge to climb.
  Box("Ramp", Vector3(0, 0.2f + std::sin(rad) * length / 2 - 0.25f * std::cos(rad), 5 + std::cos(rad) * length / 2),
      Vector3(4, 0.5f, length), "Default", Vector3(-angle, 0, 0));
  SpawnHero(Vector3(0, 0, 0));
  Stick(Vector3(0, 0, 1), 0.5f);
  for (int i = 0; i < 400 && Position().z < 4.5f; ++i) Steps(1);
  EXPECT_GT(Position().z, 4.5f) << "stuck at the step";
  EXPECT_NEAR(Position().y, 0.2f, 0.06f);
  for (int i = 0; i < 400 && Position().z < 8.0f; ++i) Steps(1);
  EXPECT_GT(Position().z, 8.0f) << "stuck at the slope";
  // The ramp's surface is about 1 m high at z = 8, so the 0.7 m asked for leaves room for the
  // body's fit on the slope.
  EXPECT_GT(Position().y, 0.2f + 0.5f);
  EXPECT_TRUE(controller->AnimOnGround());
}

TEST_F(Locomotion, FloatsAndSwimsInDeepWater) {
  Box("Bottom", Vector3(0, -6.5f, 0), Vector3(60, 1, 60));
  // The water fills the space from the bottom's top face at y = -6 up to y = 0. The expected depth
  // of -1.6 is far above the bottom, so the floor cannot be what holds him.
  Water(Vector3(0, -3, 0), Vector3(60, 6, 60), 0);
  SpawnHero(Vector3(0, -1.0f, 0));
  Seconds(1.5f);
  EXPECT_TRUE(human->IsInWater);
  EXPECT_NEAR(Position().y, -1.6f, 0.05f) << "held at the swimming depth";
  EXPECT_FALSE(body->useGravity);
  EXPECT_TRUE(InBaseState("Swim"));
  Stick(Vector3(0, 0, 1));
  Seconds(1.0f);
  const Vector3 start = Position();
  Seconds(1.0f);
  EXPECT_NEAR(Position().z - start.z, 1.5f, 0.1f);
  EXPECT_NEAR(Position().y, -1.6f, 0.05f);
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  driver->command.jump = true;
  Steps(1);
  EXPECT_EQ(jumps, 0) << "no jumping out of deep water";
}

TEST_F(Locomotion, AFastBodyInTheAirDoesNotPassThroughAThinWall) {
  FlatGround();
  // Placed so that one 1.4 m step carries the whole capsule from before the wall to past it.
  Box("Wall", Vector3(0, 5, 5.1f), Vector3(10, 10, 0.05f));
  SpawnHero(Vector3(0, 4, 0));
  // Discrete detection tests only where a body ends up after a step, so a thin wall can be
  // skipped. Setting it here means the stop cannot come from the engine's continuous sweep.
  body->collisionDetectionMode = engine::CollisionDetectionMode::Discrete;
  Steps(2);
  body->SetVelocity(Vector3(0, 0, 80));
  Steps(5);
  EXPECT_LT(Position().z, 5.1f - 0.25f);
  // Holding the position is not enough: the 80 m/s set above must also be cut to 5.5 or less.
  EXPECT_LE(engine::math::Magnitude(body->velocity()), 5.5f);
}

}  // namespace
}  // namespace hero_test
