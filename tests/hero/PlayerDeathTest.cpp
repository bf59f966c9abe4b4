// The hero's death as the death manager reports it, his resurrection, and the
// Reset button that brings him back to the block.
#include <string>
#include <vector>

#include "camera/CameraMode.h"
#include "npc/RagdollStatus.h"
#include "player/PlayerInteractionsManager.h"
#include "player/death/PlayerDieManager.h"
#include "quests/GameEventManager.h"
#include "tests/hero/PlayerFixture.h"

namespace hero_test {
namespace {

// Records kill reports as the quest side of the hub.
class KillSink : public IEvent {
 public:
  int kills = 0;
  void NpcKilledEvent(const engine::Vector3&, Faction, HitEntity*, HitEntity*) override { ++kills; }
  void GetLevelEvent(int) override {}
};

class PlayerDeath : public PlayerFixture {
 protected:
  // Handed out by address in Spawn(), so it is a member: a local there would be gone as soon as
  // Spawn() returned.
  KillSink sink;
  PlayerInteractionsManager* facade = nullptr;
  PlayerDieManager* deaths = nullptr;
  // died counts the death manager's event and entityDied the hit entity's own. They are kept apart
  // because the hero's death is meant to raise only the first.
  int died = 0, entityDied = 0, resurrected = 0;

  // Builds the services first and the hero after them. The facade and the two listeners on the
  // player come last, because the player pointer is null until SpawnPlayer() has run.
  void Spawn() {
    engine::SceneObject* services = rt.world().CreateObject("Services");
    facade = services->AddComponent<PlayerInteractionsManager>();
    deaths = services->AddComponent<PlayerDieManager>();
    GameEventManager::Instance().AddQuestReceiver(&sink, services);
    deaths->PlayerDiedEvent.Add([this](float) { ++died; });
    SpawnPlayer();
    // The fake weapon holder leaves the initializer nothing to hand the facade the hero with.
    facade->SetPlayer(player, player);
    player->DiedEvent.Add([this] { ++entityDied; });
    player->ResurrectedEvent.Add([this] { ++resurrected; });
  }
  // Moves the rigid body and the transform together, so that code reading either of them finds the
  // new place even before the next step.
  void Teleport(const Vector3& at) {
    body->SetPosition(at);
    hero->transform()->SetPosition(at);
  }
};

struct DeathCase {
  const char* name;
  bool seated;
  int diedEvents;
  bool ragdoll;
};

class HeroDeath : public PlayerDeath, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(HeroDeath, TheDeathManagerReportsItAndNoNpcKillIsCounted) {
  const DeathCase& c = GetParam();
  Spawn();
  // The flag alone stands for sitting in a car; no vehicle is created.
  facade->inVehicle = c.seated;
  player->Die();
  EXPECT_TRUE(player->Dead);
  EXPECT_EQ(sink.kills, 0) << "the hero is no NPC killed";
  EXPECT_EQ(entityDied, 0) << "the hit entity's own death notifications stay silent";
  EXPECT_EQ(died, c.diedEvents);
  EXPECT_EQ(player->CurrentRagdoll() != nullptr, c.ragdoll);
  // The ragdoll takes the hero's place, so his own object is inactive exactly when a ragdoll is
  // expected. At the wheel he stays active.
  EXPECT_EQ(hero->activeSelf(), !c.ragdoll);
  if (c.ragdoll) {
    // The camera has to follow the ragdoll's hips, since the hero's own object is inactive by now.
    EXPECT_EQ(cameras->CameraTargetTransform(), player->GetRagdollHips());
  }
  player->Die();
  EXPECT_EQ(died, c.diedEvents) << "a dead hero does not die again";
}

INSTANTIATE_TEST_SUITE_P(Table, HeroDeath,
                         ::testing::Values(DeathCase{"OnFoot", false, 1, true},
                                           // The car's death sequence is the vehicle code's.
                                           DeathCase{"AtTheWheel", true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerDeath, TheKindOfTheLastDamageChoosesTheBody) {
  Spawn();
  RagdolChanger drowned;
  // Ties one kind of damage to one ragdoll template. The template is the same HumanRagdoll by
  // name, so the check below compares the specific ragdoll and not the looks of the body.
  drowned.LastHitDamageType = DamageType::Water;
  drowned.ChangedRagdoll = engine::Templates::Get("HumanRagdoll");
  deaths->RagdolChangers.push_back(drowned);
  // Kills through a hit instead of Die(), so that there is a last kind of damage to match against
  // the list.
  player->OnHit(DamageType::Water, nullptr, 500, Vector3(0), Vector3(0), 0);
  ASSERT_TRUE(player->Dead);
  EXPECT_EQ(player->specificRagdoll(), drowned.ChangedRagdoll.Get());
  ASSERT_NE(player->CurrentRagdoll(), nullptr);
  EXPECT_TRUE(player->CurrentRagdoll()->activeInHierarchy());

  player->Resurrect();
  EXPECT_EQ(player->CurrentRagdoll(), nullptr);
  EXPECT_EQ(player->specificRagdoll(), nullptr) << "the special body went back to its pool";
}

struct ResurrectCase {
  const char* name;
  bool dead;
};

class Resurrection : public PlayerDeath, public ::testing::WithParamInterface<ResurrectCase> {};

// Dead or not, every part of him is put back; only a dead hero raises the event.
TEST_P(Resurrection, PutsEveryPartBackInPlay) {
  const ResurrectCase& c = GetParam();
  Spawn();
  // Puts him in flight before the fall, so that the later check on IsFlying() has something to
  // end. The key is held for three frames and then released for three.
  controller->useSuperFly = true;
  Hold({"V"});
  Frames(3);
  Hold({"V"}, false);
  Frames(3);
  ASSERT_TRUE(player->IsFlying());
  // Lowered so that the refill to the maximum can be seen; at full stamina the check would pass by
  // itself.
  player->Stats().stamina.Current = 10;
  if (c.dead) {
    player->Die();
  } else {
    // A living hero is brought into a comparable state by hand: low health, a ragdoll, a kinematic
    // body and a collider switched off. Each of these gives the checks after Resurrect() something
    // that must be undone.
    player->Health.Current = 40;
    player->ReplaceOnRagdoll(true, false);
    body->isKinematic = true;
    hero->GetComponent<engine::Collider>()->SetEnabled(false);
  }
  ASSERT_FALSE(hero->activeSelf());
  // Kept in a local because CurrentRagdoll() is null after the resurrection, while the old body
  // must still be checked for being inactive.
  engine::SceneObject* ragdoll = player->CurrentRagdoll();
  ASSERT_NE(ragdoll, nullptr);

  player->Resurrect();
  EXPECT_EQ(resurrected, c.dead ? 1 : 0);
  EXPECT_FALSE(player->Dead);
  EXPECT_TRUE(hero->activeSelf());
  EXPECT_EQ(player->CurrentRagdoll(), nullptr);
  EXPECT_FALSE(ragdoll->activeInHierarchy());
  EXPECT_FLOAT_EQ(player->Health.Current, player->Health.Max);
  EXPECT_FLOAT_EQ(player->Stats().stamina.Current, player->Stats().stamina.Max);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(hero->GetComponent<engine::Collider>()->enabled());
  EXPECT_TRUE(controller->enabled());
  EXPECT_FALSE(player->IsFlying());
  EXPECT_EQ(cameras->CameraTargetTransform(), hero->transform());
  EXPECT_EQ(cameras->GetCurrentCameraMode(), cameras->ActivateModeOnStart.Get());
  EXPECT_EQ(CameraConfig(), "Default") << "the knock-down's camera is forgotten";

  // And he plays on: the next steps move him with the keys.
  const Vector3 start = Position();
  // The key is not released here; the fixture's TearDown releases all input.
  Hold({"W"});
  Frames(60);
  EXPECT_GT(engine::math::Distance(start, Position()), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, Resurrection,
                         ::testing::Values(ResurrectCase{"Dead", true}, ResurrectCase{"AliveAndKnockedDown", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResetCase {
  const char* name;
  bool dies;  // else knocked down and alive
  bool respawnPoint;
};

class ResetButton : public PlayerDeath, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetButton, BringsADeadHeroBackOnTheBlockAndAFallenOneUpWhereHeLies) {
  const ResetCase& c = GetParam();
  // Respawn point, starting place and place of the fall lie far apart, so the final position tells
  // which of them was used.
  const Vector3 respawn(6, 0, -4), fell(30, 0, 30);  // he starts at the origin
  // The point is an ordinary object known by its name. Rows without it expect a dead hero back at
  // his starting place.
  if (c.respawnPoint) rt.world().CreateObject(Player::RespawnPointName)->transform()->SetPosition(respawn);
  Spawn();
  Teleport(fell);
  Frames(3);
  if (c.dies)
    player->Die();
  else
    player->ReplaceOnRagdoll(true, false);
  // Leaves some frames between the fall and the button, so the reset acts on a body already lying
  // there.
  Frames(5);
  ASSERT_FALSE(hero->activeSelf()) << "his body lies in his place";
  Hold({"Backspace"});
  Frames(3);
  Hold({"Backspace"}, false);
  ASSERT_TRUE(hero->activeSelf());
  EXPECT_FALSE(player->Dead);
  // A dead hero goes to (6, 0, -4) if the point exists and to the origin if not. One merely
  // knocked down gets up at (30, 0, 30), where he fell.
  const Vector3 expected = c.dies ? (c.respawnPoint ? respawn : Vector3(0)) : fell;
  EXPECT_NEAR(Position().x, expected.x, 0.1f);
  EXPECT_NEAR(Position().z, expected.z, 0.1f);
  EXPECT_NEAR(Position().y, 0, 0.1f) << "on the block, never under it";
  EXPECT_FALSE(deaths->deadEventTriggered) << "ready to report his next death";
}

INSTANTIATE_TEST_SUITE_P(Table, ResetButton,
                         ::testing::Values(ResetCase{"DeadToTheRespawnPoint", true, true},
                                           ResetCase{"DeadToHisStart", true, false},
                                           ResetCase{"KnockedDownInPlace", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerDeath, AHealReachesTheBodyHeLiesIn) {
  Spawn();
  player->ReplaceOnRagdoll(true, false);
  ASSERT_NE(player->CurrentRagdoll(), nullptr);
  auto* status = player->CurrentRagdoll()->AddComponent<RagdollStatus>();
  // The ragdoll gets health of its own, set to the same 40 as the hero, so one heal of 25 must
  // bring both to 65.
  status->Health.Setup(40, 100);
  player->Health.Current = 40;
  player->AddHealth(25);
  EXPECT_FLOAT_EQ(player->Health.Current, 65);
  EXPECT_FLOAT_EQ(status->Health.Current, 65);
  // 65 + 100 would be 165, so this heal runs into the maximum of 100.
  player->AddHealth(100);
  EXPECT_FLOAT_EQ(status->Health.Current, 100) << "never above the maximum";
}

}  // namespace
}  // namespace hero_test
