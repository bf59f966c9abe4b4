// The hero's stamina budget and what water does to him, through his own
// physics step and the keys.
#include <string>

#include "engine/audio/AudioSource.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/hero/PlayerFixture.h"

namespace hero_test {
namespace {

// Counts the changes it is told of, as a blinking bar would blink.
class CountingDisplay : public CharacterStatDisplay {
 public:
  int changes = 0;
  void UpdateDisplayValue() override {}
  // The amount is ignored: the tests need only to know that the bar was told.
  void OnChanged(float) override { ++changes; }
};

class PlayerStamina : public PlayerFixture {
 protected:
  // Returns a reference, so a test that writes to Current changes the hero's real budget.
  CharacterStat& Stamina() { return player->Stats().stamina; }
};

// A refused sprint costs nothing, yet the held key still blocks the refill. Otherwise stamina
// would creep past the cost and he would sprint in short bursts.
TEST_F(PlayerStamina, ASprintItCannotPayIsRefusedBlinksAndStillHoldsTheRefillBack) {
  SpawnPlayer();
  auto* display = hero->AddComponent<CountingDisplay>();
  Stamina().StatDisplay = display;
  Stamina().Current = 0.3f;  // below the default cost of 0.4
  // A negative delay has already run out, so only the held key can be holding the refill back.
  player->StaminaRefillDelay = -1;
  Hold({"LeftShift"});
  Steps(3);  // the first step may still refill: the hub shows the key a frame late
  EXPECT_FALSE(player->CurrentInputs().sprint);
  EXPECT_NE(player->State(), MoveState::Sprint);
  EXPECT_GE(display->changes, 1) << "the bar is told of the cost it could not pay";
  // Taken after the first steps, since one of them may still refill a little. The assertion that
  // follows makes sure that it stays below the price of a sprint.
  const float held = Stamina().Current;
  ASSERT_LT(held, player->StaminaPerSprint);
  Steps(50);
  EXPECT_FLOAT_EQ(Stamina().Current, held) << "no refill while the button is held";
  EXPECT_NE(player->State(), MoveState::Sprint);

  Hold({"LeftShift"}, false);
  Steps(10);
  EXPECT_GT(Stamina().Current, held) << "released, the refill runs";
}

TEST_F(PlayerStamina, ASprintDrainsPushesForwardAndDelaysTheRefill) {
  SpawnPlayer();
  Hold({"LeftShift"});
  Steps(50);
  ASSERT_EQ(player->State(), MoveState::Sprint);
  EXPECT_FLOAT_EQ(player->CurrentInputs().moveInput.y, 1) << "a sprint always runs ahead";
  // Fifty steps are one second, so the drain stays at or below the full 0.4. The lower bound
  // leaves room for the steps before the key takes effect.
  const float drained = 100 - Stamina().Current;
  EXPECT_GT(drained, 0.2f);
  EXPECT_LE(drained, 0.4f + 1e-3f) << "0.4 a second at most";
  // The delay is set anew while he sprints, so it may be at most about one step of 0.02 s short.
  EXPECT_NEAR(player->StaminaRefillDelay, Player::StaminaRefillDelayTimeout, 0.03f);

  Hold({"LeftShift"}, false);
  Steps(3);
  const float after = Stamina().Current;
  Steps(60);  // 1.2 s: the delay is still running
  EXPECT_FLOAT_EQ(Stamina().Current, after);
  // With the 63 steps before, this makes 93 since the release, or 1.86 s, by which time the delay
  // has run out.
  Steps(30);
  EXPECT_GT(Stamina().Current, after);
}

struct JumpCase {
  const char* name;
  float stamina;
  float left;
};

class JumpCharge : public PlayerStamina, public ::testing::WithParamInterface<JumpCase> {};

// A jump costs 5 but is never refused for want of stamina: from 100 he keeps 95, and from 2 he is
// left with 0 and not -3.
TEST_P(JumpCharge, EveryJumpCostsItsShareWhateverIsLeft) {
  const JumpCase& c = GetParam();
  SpawnPlayer();
  // Gives him time to settle on the ground before he jumps.
  Steps(20);
  Stamina().Current = c.stamina;
  // Starts out expired, so the delay above 1.4 found at the end must come from the jump.
  player->StaminaRefillDelay = -1;
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  Hold({"Space"});
  Steps(3);
  Hold({"Space"}, false);
  // The key is held over several steps, yet only one jump, and so one charge, may come of it.
  ASSERT_EQ(jumps, 1);
  EXPECT_NEAR(Stamina().Current, c.left, 1e-3f);
  EXPECT_GT(player->StaminaRefillDelay, 1.4f);
}

INSTANTIATE_TEST_SUITE_P(Table, JumpCharge, ::testing::Values(JumpCase{"Full", 100, 95}, JumpCase{"NearlySpent", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerStamina, TheWarningSoundsBelowFifteenPercentAndStopsAbove) {
  SpawnPlayer();
  auto* warning = rt.world().CreateObject("Warning")->AddComponent<engine::AudioSource>();
  warning->clip = player->footsteps.front();
  // Looping keeps the clip from ending by itself, so the silence at 16 comes from the warning
  // being stopped.
  warning->loop = true;
  player->StaminaAduioSource = warning;
  Stamina().Current = 14;
  Steps(2);
  EXPECT_TRUE(warning->isPlaying());
  Stamina().Current = 16;
  Steps(2);
  EXPECT_FALSE(warning->isPlaying());
}

TEST_F(PlayerStamina, FlyingHeHearsTheWindFasterForwardAndBackToFootstepsAfter) {
  SpawnPlayer();
  ASSERT_FALSE(player->FlySounds.empty()) << "the hero's template gives the wind";
  // The power has to be on before V is pressed, as the key is what starts and ends the flight.
  controller->useSuperFly = true;
  Hold({"V"});
  Frames(3);
  Hold({"V"}, false);
  Frames(3);
  ASSERT_TRUE(player->IsFlying());
  engine::AudioSource* source = player->AudioSource.Get();
  ASSERT_NE(source, nullptr);
  Frames(5);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clip, player->FlySounds.front());
  // The pitch while hovering is the baseline for the rise that pushing ahead must bring.
  const float hovering = source->pitch;
  Hold({"W"});
  Frames(40);
  EXPECT_GT(source->pitch, hovering + 0.5f) << "pushing ahead raises the pitch";
  EXPECT_GT(source->volume, 0.5f);

  Hold({"W"}, false);
  Hold({"V"});
  Frames(3);
  Hold({"V"}, false);
  Frames(3);
  ASSERT_FALSE(player->IsFlying());
  EXPECT_FLOAT_EQ(source->pitch, 1);
  // The same source serves the footsteps, so it may well be playing; only the wind clip is ruled
  // out.
  EXPECT_FALSE(source->isPlaying() && source->clip == player->FlySounds.front()) << "the wind stops with the flight";
}

// A pool away from the street: its floor 4 m under the surface at 0.
class PlayerInWater : public PlayerStamina {
 protected:
  static constexpr float PoolX = 150;
  void Pool() {
    // The box is 1 m thick around -4.5, so its top lies at -4, just where the 4 m of water centred
    // on -2 ends.
    Box("Pool Floor", Vector3(PoolX, -4.5f, 0), Vector3(20, 1, 20));
    Water(Vector3(PoolX, -2, 0), Vector3(20, 4, 20), 0);
  }
};

TEST_F(PlayerInWater, SwimsAtTheSurfaceAndDrownsOnlyOnceHisStaminaIsSpent) {
  SpawnPlayer();
  Pool();
  body->SetPosition(Vector3(PoolX, 0.5f, 0));
  hero->transform()->SetPosition(Vector3(PoolX, 0.5f, 0));
  Seconds(3);
  ASSERT_TRUE(player->IsInWater);
  EXPECT_TRUE(player->IsSwiming);
  EXPECT_NEAR(Position().y, player->SwimOffset, 0.1f) << "held at the swimming depth, not on the floor";
  EXPECT_LT(Stamina().Current, 100) << "swimming costs breath";
  EXPECT_FALSE(player->IsDrowning);
  EXPECT_FLOAT_EQ(player->Health.Current, player->Health.Max);

  int dry = 0;
  // Checked at every step, because a hero who bobs between swimming and sinking could still look
  // right at the end of the second.
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    if (!player->IsSwiming) ++dry;
  }
  EXPECT_EQ(dry, 0) << "afloat every step, never sinking and rising by turns";
  Stamina().Current = 0;
  Seconds(1);
  EXPECT_TRUE(player->IsSwiming);
  EXPECT_TRUE(player->IsDrowning);
  // 10 a second, less what his health regains meanwhile.
  EXPECT_NEAR(player->Health.Max - player->Health.Current, player->DamagePerDrow - player->Health.RegenPerSecond, 0.3f);
}

// The reset must not lose the water he is already in, since he does not enter it again afterwards.
// The two seconds that follow would let him sink if it did.
TEST_F(PlayerInWater, AResetInThePoolKeepsHimAfloat) {
  SpawnPlayer();
  Pool();
  body->SetPosition(Vector3(PoolX, 0.5f, 0));
  hero->transform()->SetPosition(Vector3(PoolX, 0.5f, 0));
  Seconds(3);
  ASSERT_TRUE(player->IsSwiming);
  Hold({"Backspace"});
  Steps(3);
  Hold({"Backspace"}, false);
  Seconds(2);
  EXPECT_TRUE(player->IsInWater) << "he never left the water";
  EXPECT_TRUE(player->IsSwiming);
  EXPECT_NEAR(Position().y, player->SwimOffset, 0.1f);
}

// seated and swimming are written straight to the facade and the hero, so each row sets its state
// without a car or a real swim.
struct DrownCase {
  const char* name;
  bool seated;
  bool swimming;
  float stamina;
  bool drowns;
};

class Drowning : public PlayerInWater, public ::testing::WithParamInterface<DrownCase> {};

TEST_P(Drowning, ASinkingCarDrownsWhateverTheBreathASwimmerOnlyWithoutIt) {
  const DrownCase& c = GetParam();
  auto* facade = rt.world().CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
  SpawnPlayer();
  Pool();
  body->SetPosition(Vector3(PoolX, -1, 0));
  hero->transform()->SetPosition(Vector3(PoolX, -1, 0));
  Steps(3);
  ASSERT_TRUE(player->IsInWater);
  facade->inVehicle = c.seated;
  // Set after the steps and followed directly by CheckDrowning, so no physics step can work the
  // swimming state or the stamina out again in between.
  player->IsSwiming = c.swimming;
  Stamina().Current = c.stamina;
  const float before = player->Health.Current;
  EXPECT_EQ(player->CheckDrowning(), c.drowns);
  // One call takes a single step's share: at 10 a second and 0.02 s a step, that is 0.2.
  EXPECT_NEAR(before - player->Health.Current, c.drowns ? player->DamagePerDrow * engine::Time::deltaTime() : 0, 1e-4f);
  if (c.drowns) {
    EXPECT_EQ(player->LastDamageType, DamageType::Water);
  }
}

// Lack of breath matters only to a swimmer: wading with none left costs nothing, while the seated
// row drowns with a full 100.
INSTANTIATE_TEST_SUITE_P(Table, Drowning,
                         ::testing::Values(DrownCase{"SeatedInASinkingCar", true, false, 100, true},
                                           DrownCase{"SwimmingWithBreath", false, true, 50, false},
                                           DrownCase{"SwimmingOutOfBreath", false, true, 0, true},
                                           DrownCase{"WadingOutOfBreath", false, false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hero_test
