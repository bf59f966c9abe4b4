/*
 * Checks what the hero's controller writes into his Animator as commands reach it, step by step,
 * on flat ground. A test sets the stick or the driver's command, or installs an edit function that
 * changes the command's attack state, then advances some steps and reads the parameters back. The
 * order matters: a value is read before the next step, which may overwrite it. The cases cover
 * aiming, the choice between a punch and a smash, a jump out of a vehicle, and death followed by a
 * reset.
 */
#include "engine/scene/Templates.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

using AnimatorInterface = HeroFixture;

TEST_F(AnimatorInterface, WhileAimingTurnAndCrouchKeepTheirLastValues) {
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  engine::Animator* anim = controller->MainAnimator();
  Stick(Vector3(1, 0, 0));
  driver->command.crouch = true;
  Steps(6);
  const float turn = anim->GetFloat("Turn");
  // The values to be kept must differ from their resting ones, or keeping them could not be told
  // from resetting them.
  ASSERT_GT(turn, 0.1f);
  ASSERT_TRUE(anim->GetBool("Crouch"));

  bool aim = true;
  // The function refers to the local aim by reference, so changing that variable later changes the
  // command without installing a new function.
  driver->edit = [&](auto& cmd) { cmd.AttackState->Aim = aim; };
  driver->command.crouch = false;
  // Crouch is released and the stick thrown the other way, so both parameters would change if they
  // were still being written.
  Stick(Vector3(-1, 0, 0));
  Steps(10);
  EXPECT_EQ(controller->CurAnimState(), AnimState::MoveAim);
  // Exact equality is meant: the value is left alone, not eased toward something close.
  EXPECT_EQ(anim->GetFloat("Turn"), turn);
  EXPECT_TRUE(anim->GetBool("Crouch"));
  EXPECT_TRUE(anim->GetBool("Strafe"));

  // With aiming over, the withheld crouch and turn reach the Animator again within two steps.
  aim = false;
  Steps(2);
  EXPECT_FALSE(anim->GetBool("Crouch"));
  EXPECT_NE(anim->GetFloat("Turn"), turn);
}

struct MeleeCase {
  const char* name;
  bool smashTemplate;
  const char* inFront;  // tag of what stands 2 m ahead, or null
  bool smash;
};

class MeleeOrSmash : public HeroFixture, public ::testing::WithParamInterface<MeleeCase> {};

TEST_P(MeleeOrSmash, ChoosesByWhatStandsAhead) {
  const MeleeCase& c = GetParam();
  FlatGround();
  // The box is half a metre deep around z = 2, so its near face stands 1.75 m ahead, and it
  // reaches from the ground to a height of 2 m.
  if (c.inFront) Box("Target", Vector3(0, 1, 2), Vector3(1, 2, 0.5f))->SetTag(c.inFront);
  SpawnHero(Vector3(0, 0, 0));
  if (c.smashTemplate)
    controller->smashPrefab =
        engine::Templates::Register("SmashProbe", engine::Json::parse(R"({ "name": "SmashProbe", "components": [] })"));
  Steps(3);
  // The punch is asked for in all cases; whether it becomes a smash is up to the controller.
  driver->edit = [](auto& cmd) { cmd.AttackState->MeleeAttackState = MeleeAttackState::PunchRight2; };
  Steps(1);
  engine::Animator* anim = controller->MainAnimator();
  EXPECT_EQ(anim->GetBool("DoSmash"), c.smash);
  // The two requests exclude each other, so one expected value settles both.
  EXPECT_EQ(anim->GetBool("DoMelee"), !c.smash);
  EXPECT_EQ(controller->UseIkLook(), !c.smash) << "the head stops tracking for a smash";
  if (!c.smash) {
    EXPECT_EQ(anim->GetInteger("Melee"), static_cast<int>(MeleeAttackState::PunchRight2));
  }

  // Without the edit function the next step carries no attack.
  driver->edit = nullptr;
  Steps(1);
  EXPECT_FALSE(anim->GetBool("DoMelee")) << "the request ends with the first step without one";
  EXPECT_FALSE(anim->GetBool("DoSmash"));
}

// The robot and the wall are the same box in the same place and differ by tag alone, so the tag
// decides between punch and smash.
INSTANTIATE_TEST_SUITE_P(Targets, MeleeOrSmash,
                         ::testing::Values(MeleeCase{"NothingAheadSmashes", true, nullptr, true},
                                           MeleeCase{"ARobotAheadIsPunched", true, "Robot", false},
                                           MeleeCase{"AWallAheadIsSmashed", true, "Untagged", true},
                                           MeleeCase{"NoSmashTemplatePunches", false, nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorInterface, AJumpOutInTheAirLeavesTheGroundUntilTheNextStep) {
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  Steps(5);
  engine::Animator* anim = controller->MainAnimator();
  ASSERT_TRUE(anim->GetBool("OnGround"));
  // The call writes these parameters at once, so they are checked before any step; the step
  // afterwards finds the ground under him and sets OnGround again.
  controller->GetInOutVehicle(VehicleType::Car, false, true, true, true, true);
  EXPECT_FALSE(anim->GetBool("OnGround"));
  EXPECT_TRUE(anim->GetBool("JumpOut"));
  EXPECT_FALSE(anim->GetBool("ForceGet")) << "a jump-out does not force the exit";
  EXPECT_TRUE(controller->IsGettingInOrOut());
  Steps(1);
  EXPECT_TRUE(anim->GetBool("OnGround"));
}

TEST_F(AnimatorInterface, DeathAndResetTriggersCancelEachOther) {
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  Steps(3);
  driver->command.die = true;
  Steps(1);
  // The command lasts a single step, so he stays dead through his own state and not through a
  // repeated order.
  driver->command.die = false;
  EXPECT_EQ(controller->CurAnimState(), AnimState::Death);
  Seconds(0.3f);
  EXPECT_TRUE(InBaseState("Death"));
  int jumps = 0;
  // Counting the event shows that a jump asked for while he is dead is ignored and not merely left
  // out of the animation.
  controller->JumpEvent.Add([&] { ++jumps; });
  driver->command.jump = true;
  Steps(1);
  EXPECT_EQ(jumps, 0);

  driver->command.reset = true;
  Steps(1);
  driver->command.reset = false;
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
  // The controller's state changes with the step, but the Animator needs some time to reach the
  // matching state.
  Seconds(0.4f);
  EXPECT_TRUE(InBaseState("Grounded"));
}

}  // namespace
}  // namespace hero_test
