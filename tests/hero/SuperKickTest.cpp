// The super kick on the hero template: its conditions, its cool-down, its
// reach, and what each kind of target takes from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "combat/BodyPartDamageReciever.h"
#include "combat/WeaponController.h"
#include "combat/WorldBodies.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "hero/Player.h"
#include "hero/SuperKick.h"
#include "npc/RagdollStatus.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

// A street person as the kick sees one: it can be told to fight back and to fall.
class FakeNpc : public HitEntity, public NpcRagdollStatus {
 public:
  // Tests set this before the kick; when false the kick must still do its damage but must not ask
  // for a ragdoll.
  bool ragdollable = true;
  int ragdolls = 0;
  engine::Ref<HitEntity> foughtBack;
  bool Ragdollable() const override { return ragdollable; }
  // Both overloads add to the same counter, so a check for zero falls covers whichever one the
  // kick uses. No ragdoll object is made, and this one returns null.
  engine::SceneObject* ReplaceOnRagdoll(bool) override {
    ++ragdolls;
    return nullptr;
  }
  void ReplaceOnRagdoll(bool, const Vector3&) override { ++ragdolls; }
  // Follows the entity's own death flag, so a fatal kick also turns this answer to true.
  bool KnockedOutForGood() const override { return Dead; }
  bool BlastProof() const override { return false; }
  engine::Transform* GetRagdollHips() const override { return nullptr; }
  // Keeps who the NPC was told to fight, so a test can compare it with the player.
  void FightBack(HitEntity* target) override { foughtBack = target; }
};

// A prop that has no rigidbody until it is asked to become dynamic. Body() therefore stays null
// unless the kick made that request, which is what the Prop case relies on.
class FakeProp : public engine::Behaviour, public PhysicalProp {
 public:
  void ReplaceOnDynamic(const Vector3&, const Vector3&) override {
    // A second request keeps the first body, and with it the velocity the kick gave it.
    if (!body) body = gameObject()->AddComponent<engine::Rigidbody>();
  }
  engine::Rigidbody* Body() const override { return body.Get(); }
  engine::Ref<engine::Rigidbody> body;
};

class FakeCar : public engine::Behaviour, public VehicleBody {
 public:
  bool released = false;
  // Looks on its own object only, so the rigidbody has to sit beside this component on the car's
  // root.
  engine::Rigidbody* MainRigidbody() const override { return GetComponent<engine::Rigidbody>(); }
  Kind BodyKind() const override { return Kind::Car; }
  void ReleaseWheelBrakes() override { released = true; }
};

// Stands the template hero on flat ground at the origin, facing along z, with a button object and
// full control of his stamina. Tests place a target with Target, give it a kind, run a few frames
// so the kick can pick it up, then call PressKick and Wait.
class KickFixture : public HeroFixture {
 protected:
  Player* player = nullptr;
  SuperKick* kick = nullptr;
  engine::SceneObject* button = nullptr;

  void SetUp() override {
    HeroFixture::SetUp();
    engine::Input::ReleaseAll();
    // The flag is static and so shared by all tests in the process; one that stopped in the middle
    // of a kick would otherwise leave it set for the next.
    SuperKick::isInKickState = false;
    FlatGround();
    hero = engine::Instantiate(engine::Templates::Get("Hero"), Vector3(0), engine::math::Euler(0, 0, 0));
    player = hero->GetComponent<Player>();
    kick = hero->GetComponentInChildren<SuperKick>();
    ASSERT_NE(kick, nullptr);
    button = rt.world().CreateObject("KickButton");
    // Set before the first frames run, so the kick has its button from the start.
    kick->SuperKickButton = button;
    rt.StepFrames(20);  // settled on the ground
    // With regeneration off, a value set through Stamina stays exact until a kick spends it;
    // otherwise 49 could creep up to 50 while frames run.
    player->stats.stamina.RegenPerSecond = 0;
  }
  // Injected keys are not tied to the fixture's world, so they are let go here even when a test
  // ended early.
  void TearDown() override { engine::Input::ReleaseAll(); }

  // A box on the kickable "Character" layer, `ahead` metres before the hero.
  engine::SceneObject* Target(float ahead, const std::string& name = "Target") {
    engine::SceneObject* o = Box(name, Vector3(0, 1, ahead), Vector3(0.6f, 1.6f, 0.6f), "Character");
    rt.StepFrames(2);
    return o;
  }
  // Current and maximum start equal, so the loss from a kick is simply the starting value less the
  // current one.
  HitEntity* Entity(engine::SceneObject* o, float health) {
    auto* e = o->AddComponent<HitEntity>();
    e->Health.Setup(health, health);
    return e;
  }
  void Stamina(float value) { player->stats.stamina.Current = value; }
  // The key is held for exactly one frame, and the kick starts within it: tests look at
  // isInKickState straight after this call. The release needs no frame of its own.
  void PressKick() {
    engine::Input::InjectKey("B", true);
    rt.StepFrames(1);
    engine::Input::InjectKey("B", false);
  }
  void Wait(float seconds) { rt.StepSeconds(seconds); }
};

struct StaminaCase {
  float stamina;
  bool kicks;
};
// The two cases sit on either side of the threshold: 49 is refused and 50 is enough.
class KickStamina : public KickFixture, public ::testing::WithParamInterface<StaminaCase> {};

TEST_P(KickStamina, TheButtonShowsOnlyWithEnoughStaminaAndTheKickTakesItAll) {
  const StaminaCase c = GetParam();
  HitEntity* target = Entity(Target(1.5f), 1000);
  // Set before the three frames, because the button is shown or hidden as frames run and not at
  // the moment the value changes.
  Stamina(c.stamina);
  rt.StepFrames(3);
  EXPECT_EQ(button->activeSelf(), c.kicks);
  PressKick();
  EXPECT_EQ(SuperKick::isInKickState, c.kicks);
  // With 50 the kick leaves 0; with 49 the refused press must leave the 49 untouched.
  EXPECT_FLOAT_EQ(player->stats.stamina.Current, c.kicks ? 0.0f : c.stamina);
  rt.StepFrames(1);
  EXPECT_FALSE(button->activeSelf()) << "hidden while cooling down or short of stamina";
  // Long enough for both the hit and the end of the kick: a target at 1000 is down to 900 and the
  // state flag is clear again.
  Wait(0.6f);
  EXPECT_FLOAT_EQ(target->Health.Current, c.kicks ? 900.0f : 1000.0f);
  EXPECT_FALSE(SuperKick::isInKickState);
}

INSTANTIATE_TEST_SUITE_P(Stamina, KickStamina, ::testing::Values(StaminaCase{49, false}, StaminaCase{50, true}),
                         [](const auto& info) { return "Stamina" + std::to_string(int(info.param.stamina)); });

TEST_F(KickFixture, TheNextKickComesThreeSecondsAfterThePressNotEarlier) {
  HitEntity* target = Entity(Target(1.5f), 1000);
  rt.StepFrames(3);
  PressKick();
  Wait(2.8f);
  // The first kick used up the stamina, so it is refilled here. That leaves the cool-down as the
  // only reason for the next press to be refused.
  Stamina(100);
  rt.StepFrames(3);
  EXPECT_FALSE(kick->KickConditions()) << "2.9 s after the press";
  PressKick();
  Wait(0.6f);
  // Still 900 after the second press, which shows it was refused and not just delayed.
  EXPECT_FLOAT_EQ(target->Health.Current, 900);
  Stamina(100);
  rt.StepFrames(2);
  EXPECT_TRUE(kick->KickConditions()) << "3.5 s after the press";
  // About 3.5 s have passed since the first press, because the refused one did not start the wait
  // again. This kick lands and takes the target from 900 to 800.
  PressKick();
  Wait(0.6f);
  EXPECT_FLOAT_EQ(target->Health.Current, 800);
}

// The distance is the straight line from the hero's feet to the box's centre, and held says
// whether the kick keeps such a target.
struct ReachCase {
  float distance;
  bool held;
};
class KickReach : public KickFixture, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(KickReach, ATargetFartherThanFiveMetresIsDropped) {
  // A trigger wide enough to hold targets beyond the kick's reach.
  hero->transform()->Find("SuperKick")->gameObject()->GetComponent<engine::SphereCollider>()->radius = 8;
  const ReachCase c = GetParam();
  // Distances are from the hero's feet; the box's centre sits 1 m up.
  const float ahead = std::sqrt(c.distance * c.distance - 1.0f);
  // For 4.9 the box stands about 4.80 m ahead, as 4.80 squared plus 1 squared is about 4.9
  // squared; for 5.1 it stands about 5.00 m ahead.
  HitEntity* target = Entity(Target(ahead), 1000);
  rt.StepFrames(3);
  // Stamina and cool-down are the same in both cases, so the conditions differ only through the
  // target being kept or dropped.
  EXPECT_EQ(kick->KickConditions(), c.held);
  PressKick();
  Wait(0.6f);
  EXPECT_FLOAT_EQ(target->Health.Current, c.held ? 900.0f : 1000.0f);
}

INSTANTIATE_TEST_SUITE_P(Reach, KickReach, ::testing::Values(ReachCase{4.9f, true}, ReachCase{5.1f, false}),
                         [](const auto& info) { return info.param.held ? std::string("At4p9") : "At5p1"; });

TEST_F(KickFixture, AKickThatKillsIsCreditedToTheKick) {
  // A kick takes 100, so this health is used up exactly and the one hit is fatal.
  HitEntity* target = Entity(Target(1.5f), 100);
  rt.StepFrames(3);
  PressKick();
  Wait(0.6f);
  EXPECT_TRUE(target->Dead);
  EXPECT_EQ(target->KilledByAbillity, WeaponNameList::SuperKick);
}

TEST_F(KickFixture, ANpcKilledThroughItsBodyPartIsCreditedToAnAbilityAndFightsBack) {
  // The NPC has no collider of its own. The kick can reach it only through the box, whose receiver
  // passes the hit on to it.
  engine::SceneObject* npcObject = rt.world().CreateObject("Npc");
  auto* npc = npcObject->AddComponent<FakeNpc>();
  npc->Health.Setup(100, 100);
  engine::SceneObject* part = Target(1.5f, "Chest");
  auto* receiver = part->AddComponent<BodyPartDamageReciever>();
  receiver->RerouteEntity = npc;
  rt.StepFrames(3);
  PressKick();
  Wait(0.6f);
  EXPECT_TRUE(npc->Dead);
  // A kill through a body part is recorded as Ability, while the direct kill in the test above is
  // recorded as SuperKick.
  EXPECT_EQ(npc->KilledByAbillity, WeaponNameList::Ability);
  // The NPC is told to fight back although the same kick killed it.
  EXPECT_EQ(npc->foughtBack.Get(), player);
  EXPECT_EQ(npc->ragdolls, 0) << "a dead NPC does not fall as a living ragdoll";
}

// Each kind of target ends the kick: a kick left under way would keep the
// hero out of vehicles.
struct KindCase {
  // The case name becomes part of the test name. The make function dresses the plain box before
  // the kick, and check looks at the result afterwards.
  const char* name;
  std::function<void(engine::SceneObject*)> make;
  std::function<void(engine::SceneObject*)> check;
};
class KickKinds : public KickFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KickKinds, EveryKickEndsTheKickState) {
  const KindCase& c = GetParam();
  engine::SceneObject* target = Target(1.5f);
  c.make(target);
  rt.StepFrames(3);
  // Makes sure a kick can really start. Without this the flag could be clear at the end just
  // because nothing ever happened.
  ASSERT_TRUE(kick->KickConditions());
  PressKick();
  EXPECT_TRUE(SuperKick::isInKickState);
  Wait(0.6f);
  EXPECT_FALSE(SuperKick::isInKickState);
  c.check(target);
}

// For kinds where the end of the kick state is all that is tested.
void NoCheck(engine::SceneObject*) {}

INSTANTIATE_TEST_SUITE_P(Targets, KickKinds,
                         ::testing::Values(KindCase{"NoKind", [](engine::SceneObject*) {}, NoCheck},
                                           KindCase{"RagdollBone",
                                                    [](engine::SceneObject* o) {
                                                      // Kinematic, so gravity does not pull the bone out
                                                      // of the kick's way before the hit.
                                                      o->AddComponent<engine::Rigidbody>()->isKinematic = true;
                                                      o->AddComponent<RagdollDamageReciever>();
                                                    },
                                                    NoCheck},
                                           KindCase{"NpcThatCannotFall",
                                                    [](engine::SceneObject* o) {
                                                      auto* npc = o->AddComponent<FakeNpc>();
                                                      npc->ragdollable = false;
                                                      npc->Health.Setup(1000, 1000);
                                                      o->AddComponent<BodyPartDamageReciever>()->RerouteEntity = npc;
                                                    },
                                                    [](engine::SceneObject* o) {
                                                      auto* npc = o->GetComponent<FakeNpc>();
                                                      EXPECT_EQ(npc->ragdolls, 0);
                                                      // Being unable to fall does not protect it: the
                                                      // usual 100 is taken from 1000.
                                                      EXPECT_FLOAT_EQ(npc->Health.Current, 900);
                                                    }},
                                           KindCase{"Prop", [](engine::SceneObject* o) { o->AddComponent<FakeProp>(); },
                                                    [](engine::SceneObject* o) {
                                                      // Null here would mean the kick never asked the prop
                                                      // to become dynamic, so this is asserted before the
                                                      // velocity is read.
                                                      engine::Rigidbody* body = o->GetComponent<FakeProp>()->Body();
                                                      ASSERT_NE(body, nullptr);
                                                      EXPECT_GT(body->velocity().z, 1)
                                                          << "launched along the hero's forward";
                                                      EXPECT_GT(body->velocity().y, 0);
                                                    }},
                                           KindCase{"Car",
                                                    [](engine::SceneObject* o) {
                                                      // The kicked collider is a part of the car, its body on the root.
                                                      engine::SceneObject* car =
                                                          engine::World::Get().CreateObject("Car");
                                                      // The root is moved to the box before the box
                                                      // becomes its child, so the car's body is where the
                                                      // kick lands.
                                                      car->transform()->SetPosition(o->transform()->position());
                                                      o->transform()->SetParent(car->transform());
                                                      car->AddComponent<engine::Rigidbody>()->mass = 1200;
                                                      car->AddComponent<FakeCar>();
                                                    },
                                                    [](engine::SceneObject* o) {
                                                      // The kicked box is only a part, so the brakes and
                                                      // the velocity are read from its parent.
                                                      engine::SceneObject* car = o->transform()->parent()->gameObject();
                                                      EXPECT_TRUE(car->GetComponent<FakeCar>()->released);
                                                      EXPECT_GT(car->GetComponent<engine::Rigidbody>()->velocity().z, 1)
                                                          << "the mass is made up for: a heavy car flies too";
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KickFixture, ATargetThatLeavesBeforeTheHitIsSpared) {
  engine::SceneObject* o = Target(1.5f);
  HitEntity* target = Entity(o, 1000);
  rt.StepFrames(3);
  PressKick();
  // The target is moved after the press has started the kick but before the hit lands, so the kick
  // has to look at it again at the moment of the hit.
  o->transform()->SetPosition(Vector3(30, 1, 30));
  Wait(0.6f);
  EXPECT_FLOAT_EQ(target->Health.Current, 1000);
  // The kick must end even with nobody left to hit, and it must let go of the target it had.
  EXPECT_FALSE(SuperKick::isInKickState);
  EXPECT_EQ(kick->lastTarget.Get(), nullptr);
}

}  // namespace
}  // namespace hero_test
