/*
 * Drives the hero by holding and releasing keys, stepping a counted number of frames, and reading
 * back the move state, the camera configuration, the flight flag and the move vector. Each test
 * calls SpawnPlayer() before it uses player, hero or controller. A held key stays down until Hold
 * is called for it with false, so keys add up from call to call and a test has to release what it
 * no longer wants. The parameterized suites keep their cases in tables, where the name field
 * becomes the test's suffix and so must be unique within its table.
 */
#include <string>
#include <vector>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "camera/Effects/EffectManager.h"
#include "camera/Effects/Shakes.h"
#include "combat/WeaponController.h"
#include "combat/WeaponHolder.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "hero/Player.h"
#include "tests/hero/PlayerFixture.h"

namespace hero_test {
namespace {

TEST_F(PlayerFixture, SetUpFollowsTheInitializerOrder) {
  SpawnPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->Initialized());
  EXPECT_EQ(weapon->holds, 1) << "the weapon is taken in hand once, during set-up";
  EXPECT_EQ(cameras->CameraTargetTransform(), hero->transform());
  EXPECT_EQ(player->State(), MoveState::Default);
  EXPECT_EQ(CameraConfig(), "Default");
}

// One row of the state table. All the keys go down together, so a row with two of them settles
// which state wins; rangedWeapon goes to SpawnPlayer, because R leads to the aim state only with a
// gun in hand.
struct StateCase {
  const char* name;
  std::vector<const char*> keys;
  bool rangedWeapon;
  MoveState state;
  const char* config;
};

class MoveStates : public PlayerFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(MoveStates, PicksTheStateAndItsCameraConfiguration) {
  const StateCase& c = GetParam();
  SpawnPlayer(true, c.rangedWeapon);
  Hold(c.keys);
  Frames(4);
  EXPECT_EQ(player->State(), c.state);
  EXPECT_EQ(CameraConfig(), c.config);
  // These flags are compared with a condition, not a literal, so each row also proves them off in
  // the other states. In SprintBeatsAim the expected state is Sprint, so Aim and weapon->aiming
  // must both be false although R is down.
  EXPECT_EQ(player->CharInput().crouch, c.state == MoveState::Crouch);
  EXPECT_EQ(player->GetAttackState().Aim, c.state == MoveState::Aim);
  EXPECT_EQ(weapon->aiming, c.state == MoveState::Aim);

  // Letting go always comes back to the default state and its configuration.
  Hold(c.keys, false);
  Frames(4);
  EXPECT_EQ(player->State(), MoveState::Default);
  EXPECT_EQ(CameraConfig(), "Default");
}

// Keys: R aims, C crouches, LeftShift sprints (data/input/bindings.json).
INSTANTIATE_TEST_SUITE_P(
    Table, MoveStates,
    ::testing::Values(StateCase{"Nothing", {}, true, MoveState::Default, "Default"},
                      // A gun aimed without firing has no ranged attack in this step's record.
                      StateCase{"AimGun", {"R"}, true, MoveState::Aim, "MeleeAim"},
                      StateCase{"AimMeleeWeapon", {"R"}, false, MoveState::Default, "Default"},
                      StateCase{"Crouch", {"C"}, true, MoveState::Crouch, "Crouch"},
                      StateCase{"Sprint", {"LeftShift"}, true, MoveState::Sprint, "Sprint"},
                      StateCase{"SprintBeatsAim", {"LeftShift", "R"}, true, MoveState::Sprint, "Sprint"},
                      StateCase{"SprintBeatsCrouch", {"LeftShift", "C"}, true, MoveState::Sprint, "Sprint"},
                      StateCase{"AimBeatsCrouch", {"R", "C"}, true, MoveState::Aim, "MeleeAim"},
                      StateCase{"CrouchWithMeleeWeaponAimHeld", {"R", "C"}, false, MoveState::Crouch, "Crouch"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerFixture, ChangingStateRetargetsTheCameraEachTime) {
  SpawnPlayer();
  Hold({"C"});
  Frames(3);
  EXPECT_EQ(CameraConfig(), "Crouch");
  Hold({"LeftShift"});
  Frames(3);
  EXPECT_EQ(CameraConfig(), "Sprint") << "crouch to sprint without passing through Default";
  // Only LeftShift goes up. C is still down from the first Hold, so the state falls back to Crouch
  // and not to Default.
  Hold({"LeftShift"}, false);
  Frames(3);
  EXPECT_EQ(CameraConfig(), "Crouch");
}

TEST_F(PlayerFixture, SprintInTheAirWithoutFlightIsDefault) {
  SpawnPlayer();
  hero->transform()->SetPosition(Vector3(0, 20, 0));
  Hold({"LeftShift"});
  Frames(6);
  // Guards the premise: a hero who had landed within the six frames would sprint rightly, and the
  // checks below would fail for the wrong reason.
  ASSERT_FALSE(controller->AnimOnGround());
  EXPECT_EQ(player->State(), MoveState::Default);
  EXPECT_EQ(CameraConfig(), "Default");
}

TEST_F(PlayerFixture, OnePressTogglesFlightOnceAndBlocksOtherStatesWhileHeld) {
  SpawnPlayer();
  controller->useSuperFly = true;
  Hold({"V"});
  Frames(3);
  // The flight flag turns on at the press, while the Fly state waits for the release; that is why
  // IsFlying() is true below while State() is still Default.
  EXPECT_TRUE(player->IsFlying());
  Hold({"LeftShift", "C"});
  Frames(20);  // well past the toggle interval: held, it does not toggle back
  EXPECT_TRUE(player->IsFlying());
  EXPECT_EQ(player->State(), MoveState::Default) << "sprint and crouch wait for the fly button's release";
  Hold({"LeftShift", "C"}, false);
  Hold({"V"}, false);
  Frames(3);
  EXPECT_EQ(player->State(), MoveState::Fly);
  EXPECT_EQ(CameraConfig(), "SuperFly");
  EXPECT_TRUE(player->CharInput().fly);

  // A new press toggles back, then the state follows the new default on release.
  Hold({"V"});
  Frames(3);
  Hold({"V"}, false);
  Frames(3);
  EXPECT_FALSE(player->IsFlying());
  EXPECT_EQ(player->State(), MoveState::Default);
  EXPECT_EQ(CameraConfig(), "Default");
}

// The second press comes four frames after the first and must be ignored. In the test above 26
// frames (3 + 20 + 3) lie between the two presses, and there the second one does toggle.
TEST_F(PlayerFixture, APressWithinTheToggleIntervalDoesNothing) {
  SpawnPlayer();
  controller->useSuperFly = true;
  Hold({"V"});
  Frames(2);
  Hold({"V"}, false);
  Frames(2);
  // Must be a fatal check. If the first press had been missed and the second had toggled, the flag
  // would also be true at the end and the test would pass wrongly.
  ASSERT_TRUE(player->IsFlying());
  Hold({"V"});  // about 0.1 s after the toggle
  Frames(2);
  Hold({"V"}, false);
  Frames(2);
  EXPECT_TRUE(player->IsFlying());
}

// The two flags work as an exclusive or: exactly one of them set gives half speed, while none or
// both give full speed. Holding the walk key therefore makes a hero who walks by default run.
struct WalkCase {
  const char* name;
  bool walkByDefault;
  bool walkHeld;
  float length;
};

class WalkFactor : public PlayerFixture, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkFactor, HalvesTheMoveVector) {
  const WalkCase& c = GetParam();
  SpawnPlayer();
  player->WalkByDefault = c.walkByDefault;
  Hold({"W"});
  if (c.walkHeld) Hold({"Q"});
  Frames(15);  // the stick filter settles
  EXPECT_NEAR(engine::math::Magnitude(player->MoveVector()), c.length, 0.02f);
  EXPECT_NEAR(player->CharInput().inputMove.y, 1.0f, 0.02f) << "the raw stick is not scaled";
}

INSTANTIATE_TEST_SUITE_P(Table, WalkFactor,
                         ::testing::Values(WalkCase{"Run", false, false, 1.0f}, WalkCase{"WalkHeld", false, true, 0.5f},
                                           WalkCase{"WalkByDefault", true, false, 0.5f},
                                           WalkCase{"WalkByDefaultHeld", true, true, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerFixture, TheMoveFollowsTheCameraAndTheLookPointIsAhead) {
  SpawnPlayer();
  Hold({"D"});
  Frames(15);
  const engine::Transform* camera = cameras->RigCamera->transform();
  Vector3 right = camera->right();
  // The camera may be pitched or rolled, so its right axis is flattened and brought back to unit
  // length. The dot product of two unit vectors is 1 only when they point the same way.
  right.y = 0;
  right = engine::math::Normalize(right);
  EXPECT_NEAR(engine::math::Dot(engine::math::Normalize(player->MoveVector()), right), 1.0f, 0.02f);
  EXPECT_NEAR(player->MoveVector().y, 0.0f, 1e-4f) << "on foot the move stays horizontal";
  const Vector3 look = player->LookPos() - hero->transform()->position();
  EXPECT_GE(engine::math::Dot(look, hero->transform()->forward()), 0.0f) << "never looks behind the hero";
  EXPECT_NEAR(engine::math::Magnitude(look), Player::LookDistance, 0.5f);
}

TEST_F(PlayerFixture, ARemoteHeroSendsNoCommand) {
  SpawnPlayer();
  player->SetRemote(true);
  const Vector3 start = hero->transform()->position();
  Hold({"W"});
  Frames(50);
  EXPECT_LT(engine::math::Distance(start, hero->transform()->position()), 0.05f);
  // W is still held from before, so the walk has to start from the remote flag alone, without a
  // new key press.
  player->SetRemote(false);
  Frames(50);
  EXPECT_GT(engine::math::Distance(start, hero->transform()->position()), 1.0f);
}

TEST_F(PlayerFixture, SprintingShakesTheCameraUntilTheSprintOrTheHeroGoes) {
  SpawnPlayer();
  auto* effects = Game::Character::CameraEffects::EffectManager::Instance();
  ASSERT_NE(effects, nullptr) << "the rig carries the effects";
  // Created before the sprint so that the test holds the pointer from the start. The checks below
  // work only if this is the very shake that sprinting starts.
  auto* shake = effects->Create<Game::Character::CameraEffects::SprintShake>();
  EXPECT_FALSE(shake->Playing());
  Hold({"LeftShift"});
  Frames(3);
  EXPECT_TRUE(shake->Playing());
  EXPECT_TRUE(shake->Loop);
  Hold({"LeftShift"}, false);
  Frames(3);
  EXPECT_FALSE(shake->Playing()) << "the sprint ended";
  Hold({"LeftShift"});
  Frames(3);
  ASSERT_TRUE(shake->Playing());
  // No frame is stepped between this call and the check, so the shake has to stop while the hero
  // is being switched off, not in a later update.
  hero->SetActive(false);  // as when he falls into his ragdoll
  EXPECT_FALSE(shake->Playing());
}

}  // namespace
}  // namespace hero_test
