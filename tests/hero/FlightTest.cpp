// Super-flight as the player flies it: the fly key, the stick and the camera
// rig, on flat ground.
#include <cmath>
#include <string>
#include <vector>

#include "camera/CameraManager.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "hero/Player.h"
#include "tests/hero/HeroFixture.h"
#include "tests/testing/CaseName.h"

namespace hero_test {
namespace {

class FlightFixture : public HeroFixture {
 protected:
  Player* player = nullptr;
  std::vector<std::shared_ptr<engine::CrossPlatformInput::VirtualAxis>> axes;

  void SpawnFlyer(const Vector3& at = Vector3(0)) {
    engine::Input::ReleaseAll();
    for (const char* axis : {"Horizontal", "Vertical"})
      if (!engine::CrossPlatformInput::AxisExists(axis)) axes.push_back(engine::CrossPlatformInput::RegisterAxis(axis));
    FlatGround();
    engine::Instantiate(engine::Templates::Get("GameCamera"));
    hero = engine::Instantiate(engine::Templates::Get("Hero"), at, engine::math::Euler(0, 0, 0));
    player = hero->GetComponent<Player>();
    controller = hero->GetComponent<AnimationController>();
    human = player;
    body = hero->GetComponent<engine::Rigidbody>();
    Frames(3);
  }
  void TearDown() override {
    engine::Input::ReleaseAll();
    for (auto& axis : axes) engine::CrossPlatformInput::UnRegisterVirtualAxis(axis->name());
  }
  void Frames(int n) { rt.StepFrames(n); }
  void Hold(const std::vector<const char*>& keys, bool down = true) {
    for (const char* k : keys) ASSERT_TRUE(engine::Input::InjectKey(k, down)) << k;
  }
  // One press of the fly key: flight follows on the next step. The hero takes
  // one toggle per 0.3 s, so a press waits that long after the last.
  void PressFly() {
    rt.StepSeconds(Player::FlyToggleInterval + 0.02f);
    Hold({"V"});
    Frames(3);
    Hold({"V"}, false);
    Frames(3);
  }
  float FlatSpeed() const {
    const Vector3 v = body->velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
  }
};

TEST_F(FlightFixture, WithoutInputTheHeroDriftsToAStopUnderDragOne) {
  SpawnFlyer();
  const float groundDrag = body->drag;
  PressFly();
  ASSERT_TRUE(controller->IsSuperFlying());
  EXPECT_EQ(controller->DefAnimState(), AnimState::Fly);
  EXPECT_FLOAT_EQ(body->drag, 1.0f);
  Hold({"W"});
  rt.StepSeconds(1.0f);
  EXPECT_NEAR(FlatSpeed(), controller->SuperFlySpeed() * 0.8f, 0.5f) << "a full stick without sprint is 0.8 of it";
  // The key's axis eases back to zero; the flight follows it down to the dead zone.
  Hold({"W"}, false);
  for (int i = 0; i < 60 && player->CurrentInputs().moveInput.y * 0.8f >= 0.1f; ++i) rt.StepFrames(1);
  rt.StepFrames(1);
  const float released = FlatSpeed();
  ASSERT_GT(released, 0.3f);
  rt.StepSeconds(1.0f);
  // Drag 1 takes about two thirds of the speed in a second; nothing stops the hero outright.
  EXPECT_GT(FlatSpeed(), released * 0.25f);
  EXPECT_LT(FlatSpeed(), released * 0.5f);

  PressFly();
  EXPECT_FALSE(controller->IsSuperFlying());
  EXPECT_FLOAT_EQ(body->drag, groundDrag);
  EXPECT_EQ(controller->DefAnimState(), AnimState::Move);
  EXPECT_EQ(hero->GetComponent<engine::CapsuleCollider>()->direction, 1) << "standing up again";
}

struct DiveCase {
  const char* name;
  std::vector<const char*> keys;
};

class NoDive : public FlightFixture, public ::testing::WithParamInterface<DiveCase> {};

// The camera looks down 30 degrees, so its forward points into the ground.
TEST_P(NoDive, FlyingForwardNearTheGroundNeverGoesBelowTheHorizontal) {
  SpawnFlyer();
  PressFly();
  ASSERT_TRUE(controller->IsSuperFlying());
  engine::Transform* camera = Game::Character::CameraManager::Instance()->RigCamera->transform();
  Hold(GetParam().keys);
  float lowest = Position().y, fastest = 0;
  for (int i = 0; i < 60; ++i) {
    // Posed after the rig's own pose, so the hero's next step reads it.
    camera->SetRotation(engine::math::Euler(30, engine::math::EulerAngles(camera->rotation()).y, 0));
    rt.StepFrames(1);
    lowest = std::min(lowest, Position().y);
    fastest = std::max(fastest, FlatSpeed());
    EXPECT_GT(body->velocity().y, -0.2f) << "frame " << i;
  }
  EXPECT_GT(lowest, -0.05f);
  EXPECT_GT(fastest, 4.0f) << "and it does fly forward";
}

INSTANTIATE_TEST_SUITE_P(Table, NoDive,
                         ::testing::Values(DiveCase{"Cruise", {"W"}}, DiveCase{"Sprint", {"W", "LeftShift"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightFixture, FlyingIntoAWallSlidesAlongIt) {
  SpawnFlyer();
  // A wall across the way, turned 40 degrees: the hero meets it at a slant.
  Box("Wall", Vector3(0, 2, 4), Vector3(40, 4, 0.5f), "SimpleStaticObject", Vector3(0, 40, 0));
  PressFly();
  Hold({"W"});
  bool sawWall = false;
  for (int i = 0; i < 120; ++i) {
    rt.StepFrames(1);
    sawWall = sawWall || controller->FlyNearWalls();
  }
  EXPECT_TRUE(sawWall);
  EXPECT_GT(std::abs(Position().x), 2.0f) << "carried along the wall";
  // The wall's plane through (0, 4) with its normal turned 40 degrees: the hero stays on his side.
  const Vector3 n(-std::sin(40 * 0.0174533f), 0, -std::cos(40 * 0.0174533f));
  EXPECT_GT(engine::math::Dot(Position() - Vector3(0, 0, 4), n), 0.2f);
  EXPECT_FALSE(player->CurrentRagdoll()) << "the flight's collision immunity keeps him flying";
}

struct StatCase {
  float mult;
};

class FlightStat : public FlightFixture, public ::testing::WithParamInterface<StatCase> {};

TEST_P(FlightStat, SpeedsFollowTheStatAfterEveryRefresh) {
  const float s = GetParam().mult;
  SpawnFlyer();
  for (StatsMas& m : player->stats.upgradeValues)
    if (m.stat == StatsList::SuperFlySpeedMult) m.values.assign(6, s);
  player->UpdateStats();
  EXPECT_FLOAT_EQ(controller->SuperFlySpeed(), 10 * s);
  EXPECT_FLOAT_EQ(controller->SuperFlyStrafeSpeed(), 5 * s);
  EXPECT_FLOAT_EQ(controller->SuperFlyBackwardsSpeed(), 5 * s);
  EXPECT_FLOAT_EQ(controller->SuperFlySprintSpeed(), 30 * s);
  PressFly();
  Hold({"W"});
  rt.StepSeconds(1.0f);
  EXPECT_NEAR(FlatSpeed(), 10 * s * 0.8f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, FlightStat, ::testing::Values(StatCase{1}, StatCase{1.5f}, StatCase{0.5f}),
                         [](const auto& info) { return testing_support::CaseName("Mult", info.param.mult); });

TEST_F(FlightFixture, AResetMidFlightHandsBackTheKnockDownImmunity) {
  SpawnFlyer();
  ASSERT_TRUE(controller->rdCollInvulOnFly);
  PressFly();
  ASSERT_TRUE(player->RDCollInvul());
  controller->Reset();  // a knock-down in the air
  rt.StepFrames(3);
  PressFly();  // and the flight switched off after getting up
  ASSERT_FALSE(controller->IsSuperFlying());
  EXPECT_FALSE(player->RDCollInvul()) << "the immunity taken at each start is given back";
}

TEST_F(FlightFixture, FlyButtonsToggleOncePerCooldownAndComeBack) {
  SpawnFlyer();
  ASSERT_TRUE(controller->FlyInputs().empty());
  PressFly();  // no buttons wired: nothing to read, nothing breaks
  PressFly();
  rt.StepSeconds(1.2f);

  engine::SceneObject* flyButton = rt.world().CreateObject("FlyButton");
  engine::SceneObject* landButton = rt.world().CreateObject("LandButton");
  landButton->SetActive(false);
  controller->SetFlyInputs({flyButton, landButton});
  PressFly();
  ASSERT_TRUE(controller->IsSuperFlying());
  EXPECT_FALSE(flyButton->activeSelf());
  EXPECT_TRUE(landButton->activeSelf());
  PressFly();  // within the cooldown: the buttons stay as they are
  ASSERT_FALSE(controller->IsSuperFlying());
  EXPECT_FALSE(flyButton->activeSelf());
  EXPECT_TRUE(landButton->activeSelf());
  rt.StepSeconds(1.0f);
  EXPECT_TRUE(flyButton->activeSelf()) << "a hidden first button comes back once the cooldown is over";
  EXPECT_TRUE(landButton->activeSelf());
}

TEST_F(FlightFixture, AboveTheHeightLimitEveryStepHurtsAndBelowItNothingDoes) {
  SpawnFlyer();
  PressFly();
  ASSERT_TRUE(player->IsFlying());
  controller->maxHigh = 3;
  const Vector3 high(0, 6, 0);
  hero->transform()->SetPosition(high);
  body->SetPosition(high);
  rt.StepFrames(1);
  const float before = player->Health.Current;
  ASSERT_TRUE(player->ToHighToFly());
  rt.StepSeconds(1.0f);
  EXPECT_NEAR(before - player->Health.Current, controller->OverHighDamagePerTic(), 1.0f)
      << "the damage per step is scaled by the step, so a second costs the tuning value";

  controller->maxHigh = 100;
  const float below = player->Health.Current;
  rt.StepSeconds(0.5f);
  EXPECT_FALSE(player->ToHighToFly());
  EXPECT_GE(player->Health.Current, below) << "only the slow regeneration changes it";
}

}  // namespace
}  // namespace hero_test
