// A lying body's status and its bone receivers, on a seven-bone ragdoll with a
// recording stand-in for the get-up controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/RagdollGetUp.h"
#include "core/PoolManager.h"
#include "engine/math/Vectors.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "npc/EntityManager.h"
#include "npc/RagdollStatus.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"
#include "quests/GameEventManager.h"
#include "tests/combat/HeroDouble.h"

namespace {

using engine::Vector3;

// Stands in for the get-up controller and writes down what the status asks of it. Calls go into
// one list in order, so tests can check both what was asked and what came first; health changes
// are kept apart as numbers.
class GetUp : public engine::Behaviour, public RagdollGetUp {
 public:
  HitEntity* origin = nullptr;
  // Tests change this directly, since nothing here moves the body from lying to rising.
  RagdollState state = RagdollState::Ragdolled;
  std::vector<std::string> calls;
  std::vector<float> healthChanges;
  void Init(engine::SceneObject*, float, float, const ::Defence&, ::Faction) override {}
  HitEntity* OriginHitEntity() const override { return origin; }
  RagdollState State() const override { return state; }
  void SetRagdollWakeUpStatus(bool up) override { calls.push_back(up ? "WakeUp" : "StayDown"); }
  void TryWakeup() override { calls.push_back("TryWakeup"); }
  void OnHealthChange(float damage) override { healthChanges.push_back(damage); }
  void DeInitRagdoll(bool dead, bool dieEvent, bool instantly, int) override {
    // Adds a word for each flag that is set, so a dead body handed back with its event but not
    // instantly reads "HandBack dead event".
    calls.push_back(std::string("HandBack") + (dead ? " dead" : "") + (dieEvent ? " event" : "") +
                    (instantly ? " instantly" : ""));
  }
  void Drowning(float depth) override { calls.push_back("Drowning " + std::to_string(static_cast<int>(depth))); }
};

using Hero = HeroDouble<>;

// Builds a ragdoll by hand: a root with the controller and the status, bones below it, and a
// separate living entity it stands for. Init comes last, because it needs the bones, the origin
// and the sensor source to be in place. Tests then act through a bone's receiver or the status and
// read the result from the recorded calls.
class Ragdoll : public ::testing::Test {
 protected:
  void SetUp() override {
    pool = rt.world().CreateObject("PoolManager")->AddComponent<PoolManager>();
    // An empty template is enough, as the tests only ask where the sensor hangs and whether it
    // went back to the pool.
    sensor = engine::Templates::Register("RagdollSensor", engine::Json::parse(R"({ "name": "RagdollSensor" })"));
    root = rt.world().CreateObject("HumanRagdoll");
    getUp = root->AddComponent<GetUp>();
    status = root->AddComponent<RagdollStatus>();
    status->BoneSource.Reset(sensor);
    rt.world().CreateObject("Services")->AddComponent<GameEventManager>();
    float x = 0;
    // The toe is the eighth bone and gets no receiver, so it shows that only the seven named ones
    // are used.
    for (const char* name : {"hips", "head", "chest", "upper_arm.L", "upper_arm.R", "shin.L", "shin.R", "toe"}) {
      engine::SceneObject* bone = rt.world().CreateObject(name, root->transform());
      bone->transform()->SetPosition(Vector3(x += 2, 10, 0));  // apart: the bones never touch
      bone->AddComponent<engine::SphereCollider>()->radius = 0.1f;
      auto* rb = bone->AddComponent<engine::Rigidbody>();
      // Without gravity a bone's velocity comes only from what the test or the status gives it.
      rb->useGravity = false;
      bones[name] = rb;
    }
    living = rt.world().CreateObject("Npc")->AddComponent<HitEntity>();
    living->Initialization(true);
    getUp->origin = living;
    ::Defence none;
    // Maximum and current health differ, so a mix-up of the two would show.
    status->Init(200, 150, none, root, Faction::Gang);
  }
  engine::Rigidbody* Bone(const char* name) { return bones[name]; }
  RagdollDamageReciever* Receiver(const char* name) {
    // Null when the bone has no receiver, which several tests check for.
    return Bone(name)->gameObject()->GetComponent<RagdollDamageReciever>();
  }
  // Makes a collision with one contact by hand, so a receiver can be tested without a real crash.
  // The contact point is arbitrary; the velocity and the normal are what the tests vary.
  engine::Collision Impact(engine::SceneObject* other, Vector3 relativeVelocity, Vector3 normal) {
    engine::Collision c;
    c.gameObject = other;
    c.transform = other->transform();
    c.relativeVelocity = relativeVelocity;
    engine::ContactPoint p;
    p.point = Vector3(1, 2, 3);
    p.normal = normal;
    c.contacts.push_back(p);
    return c;
  }

  engine::Runtime rt;
  PoolManager* pool = nullptr;
  engine::SceneObject* sensor = nullptr;
  engine::SceneObject* root = nullptr;
  GetUp* getUp = nullptr;
  RagdollStatus* status = nullptr;
  HitEntity* living = nullptr;
  std::map<std::string, engine::Rigidbody*> bones;
};

TEST_F(Ragdoll, InitTakesTheLivingValuesAndPutsReceiversOnTheSevenNamedBones) {
  EXPECT_EQ(status->Health.Max, 200);
  EXPECT_EQ(status->Health.Current, 150);
  EXPECT_EQ(status->Faction, Faction::Gang);
  // Seven out of the eight bones, the toe being left out.
  EXPECT_EQ(status->damageRecievers().size(), 7u);
  EXPECT_EQ(Receiver("toe"), nullptr);
  EXPECT_EQ(Receiver("head")->DamageMultiplier, 5);
  EXPECT_EQ(Receiver("shin.L")->DamageMultiplier, 1);
  EXPECT_TRUE(EntityManager::Instance().IsLivingRagdoll(status));
  engine::SceneObject* chestSensor = Receiver("chest")->RecieverSensor.Get();
  ASSERT_NE(chestSensor, nullptr);
  EXPECT_EQ(chestSensor->transform()->parent(), Bone("chest")->transform());
  EXPECT_EQ(pool->ItemInUseCount, 1);

  status->DeInit();
  EXPECT_EQ(pool->ItemInUseCount, 0) << "the chest sensor went back";
  EXPECT_FALSE(EntityManager::Instance().IsLivingRagdoll(status));
  // Receivers are still on their bones right after DeInit and are gone once a step has run.
  rt.Step();
  EXPECT_EQ(Receiver("head"), nullptr) << "receivers leave with the hand-back";
  // A different faction than the first time, so a receiver left over from the first use could not
  // pass for a new one.
  status->Init(200, 200, ::Defence(), root, Faction::Police);
  ASSERT_NE(Receiver("head"), nullptr) << "the next use adds fresh ones";
  EXPECT_EQ(Receiver("head")->Faction, Faction::Police);
}

TEST_F(Ragdoll, WithoutAChestSensorTheBonesAfterTheChestGetNoReceivers) {
  status->DeInit();
  // Lets the receivers from the fixture's own Init disappear, so only those of the next Init are
  // found.
  rt.Step();
  status->BoneSource.Reset();
  status->Init(100, 100, ::Defence(), root, Faction::Gang);
  // Receivers are added in the order hips, head, chest and so on. The chest gets its own before
  // its sensor is found missing, and then the work stops.
  EXPECT_EQ(status->damageRecievers().size(), 3u) << "hips, head, chest";
  EXPECT_EQ(Receiver("shin.L"), nullptr);
}

struct HitCase {
  const char* name;
  const char* bone;
  float damage;
  float expectedStatusDamage;
  // Speeds along z in the hit's direction, for the bone that was hit and for another one.
  float expectedPushOnBone, expectedPushElsewhere;
};

class RagdollHits : public Ragdoll, public ::testing::WithParamInterface<HitCase> {};

// The bone's multiplier scales the damage, not the push; the push saturates
// at 15 damage and the hit bone moves 1.5 times as far.
TEST_P(RagdollHits, DamageThroughTheBoneAndAPushOfTheWholeBody) {
  const HitCase c = GetParam();
  // Ten damage to the head costs 10 times 5, so 50, and pushes the body at 0.5 and the head at
  // 0.75. A hundred to the chest costs 100, but its push is capped at 0.75 for the body and 1.125
  // for the chest.
  Receiver(c.bone)->OnHit(DamageType::Bullet, nullptr, c.damage, Vector3(0), Vector3(0, 0, 2), 0);
  EXPECT_FLOAT_EQ(150 - status->Health.Current, c.expectedStatusDamage);
  ASSERT_EQ(getUp->healthChanges.size(), 1u);
  EXPECT_FLOAT_EQ(getUp->healthChanges[0], c.expectedStatusDamage);
  rt.StepFrames(3);  // a physics step applies the velocity changes
  EXPECT_NEAR(Bone(c.bone)->velocity().z, c.expectedPushOnBone, 1e-3);
  // Compares with the hips, or with the head if the hips themselves were hit.
  EXPECT_NEAR(Bone("hips" == std::string(c.bone) ? "head" : "hips")->velocity().z, c.expectedPushElsewhere, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Hits, RagdollHits,
                         ::testing::Values(HitCase{"HeadTen", "head", 10, 50, 0.75f, 0.5f},
                                           HitCase{"ChestHundred", "chest", 100, 100, 1.125f, 0.75f}),
                         [](const auto& info) { return std::string(info.param.name); });

// One impact on a shin: what was hit, whether the body was lying or rising, how hard it was, and
// whether it should hurt.
struct ImpactCase {
  const char* name;
  const char* layer;  // of the thing hit
  RagdollState state;
  float strength;  // along the contact normal
  bool counts;
};

class RagdollImpacts : public Ragdoll, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(RagdollImpacts, HardImpactsHurtWithTheirSignedStrength) {
  const ImpactCase c = GetParam();
  getUp->state = c.state;
  engine::SceneObject* other = rt.world().CreateObject("Other");
  other->SetLayer(engine::Layers::NameToLayer(c.layer));
  // Velocity and normal both lie along y, so the speed along the normal is exactly the case's
  // strength, sign included.
  Receiver("shin.L")->OnCollisionEnter(Impact(other, Vector3(0, c.strength, 0), Vector3(0, 1, 0)));
  if (c.counts) {
    ASSERT_EQ(getUp->healthChanges.size(), 1u);
    EXPECT_FLOAT_EQ(getUp->healthChanges[0], c.strength) << "no bone multiplier on impacts";
    EXPECT_EQ(status->LastDamageType, DamageType::Collision);
  } else {
    EXPECT_TRUE(getUp->healthChanges.empty());
  }
}

// The limit is 6 and counts itself, while 5.9 does not. Size decides, so -7 counts, yet it is
// passed on as -7. A body that is rising ignores static things but is still hurt by a vehicle.
INSTANTIATE_TEST_SUITE_P(
    Impacts, RagdollImpacts,
    ::testing::Values(ImpactCase{"WallWhileLying", "SimpleStaticObject", RagdollState::Ragdolled, 8, true},
                      ImpactCase{"WallWhileRising", "SimpleStaticObject", RagdollState::BlendToAnim, 8, false},
                      ImpactCase{"VehicleWhileRising", "BigDynamic", RagdollState::BlendToAnim, 8, true},
                      ImpactCase{"Negative", "BigDynamic", RagdollState::Ragdolled, -7, true},
                      ImpactCase{"JustBelow", "BigDynamic", RagdollState::Ragdolled, 5.9f, false},
                      ImpactCase{"Threshold", "BigDynamic", RagdollState::Ragdolled, 6, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ragdoll, ItsOwnBonesAndWhatHappensOutsideItsLifetimeAreIgnored) {
  // At 20 this is far above the limit, so only the leg belonging to the same body can explain why
  // it does not hurt.
  Receiver("shin.L")->OnCollisionEnter(Impact(Bone("shin.R")->gameObject(), Vector3(0, 20, 0), Vector3(0, 1, 0)));
  EXPECT_TRUE(getUp->healthChanges.empty()) << "its own leg";
  // Fetched before DeInit and used with no step in between, so the receiver still exists but no
  // longer has a status to report to.
  RagdollDamageReciever* head = Receiver("head");
  status->DeInit();
  head->OnHit(DamageType::Bullet, nullptr, 10, Vector3(0), Vector3(0, 0, 1), 0);
  EXPECT_TRUE(getUp->healthChanges.empty()) << "a receiver without a status";
}

struct RestCase {
  const char* name;
  // Given to the right shin, which has a receiver; the other bones with receivers are at rest.
  float fastestBone;
  const char* expectedFirstCall;
};

class RagdollRest : public Ragdoll, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RagdollRest, TheRestTestAfterOneSecond) {
  Bone("shin.R")->SetVelocity(Vector3(GetParam().fastestBone, 0, 0));
  Bone("toe")->SetVelocity(Vector3(5, 0, 0));  // no receiver: not looked at
  // Starts a wait of one second. Fifty frames fall short of it and fifteen more go past it, so the
  // velocities are judged in that second stretch.
  status->CheckWakeUpAbility();
  rt.StepFrames(50);
  EXPECT_TRUE(getUp->calls.empty()) << "nothing before the first second";
  rt.StepFrames(15);
  // Asserted, because the next line reads the first entry.
  ASSERT_FALSE(getUp->calls.empty());
  EXPECT_EQ(getUp->calls[0], GetParam().expectedFirstCall);
}

// A speed of 0.3 still counts as rest and lets the body wake up; at 0.31 the controller is only
// asked to try.
INSTANTIATE_TEST_SUITE_P(Rest, RagdollRest,
                         ::testing::Values(RestCase{"AtTheLimit", 0.3f, "WakeUp"},
                                           RestCase{"JustAbove", 0.31f, "TryWakeup"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ragdoll, AnNpcsBodyThatDiesIsHandedBackAtOnceTheHerosIsNot) {
  auto* killer = rt.world().CreateObject("Killer")->AddComponent<HitEntity>();
  // Far more than the 150 health left, so the body dies from one hit. The killer is given to check
  // that the living entity learns who did it.
  status->OnHit(DamageType::Bullet, killer, 1000, Vector3(0), Vector3(0, 0, 1), 0);
  EXPECT_TRUE(status->Dead);
  EXPECT_TRUE(living->Dead) << "the living object dies with the body";
  EXPECT_EQ(living->LastHitOwner.Get(), killer);
  EXPECT_EQ(getUp->calls, (std::vector<std::string>{"HandBack dead event"}));

  auto* facade = rt.world().CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
  auto* hero = rt.world().CreateObject("Hero")->AddComponent<Hero>();
  hero->Initialization(true);
  // The hero has to be registered as the player and set as the body's origin before the second
  // death, since that is what sets this body apart from an NPC's.
  facade->SetPlayer(hero, hero);
  getUp->origin = hero;
  // Drops the NPC's hand-back, so that an empty list at the end speaks for the hero's body alone.
  getUp->calls.clear();
  // The same status died a moment ago; Init gives it full health again so that it can die a second
  // time.
  status->Init(100, 100, ::Defence(), root, Faction::Player);
  status->OnHit(DamageType::Bullet, nullptr, 1000, Vector3(0), Vector3(0, 0, 1), 0);
  EXPECT_TRUE(hero->Dead);
  EXPECT_TRUE(getUp->calls.empty()) << "the hero's death deals with his body";
}

TEST_F(Ragdoll, DrowningSinksKillsAndStopsTheBody) {
  Bone("hips")->SetVelocity(Vector3(3, 0, 0));
  status->Drowning(2, 0);
  EXPECT_TRUE(status->Dead);
  // Only the first entry is checked, so the sinking must come before anything else the death asks
  // for.
  EXPECT_EQ(getUp->calls.front(), "Drowning 2");
  // No step has run since the hips were given a speed of 3, so Drowning itself has stopped them.
  EXPECT_EQ(engine::math::Magnitude(Bone("hips")->velocity()), 0.f);
}

TEST_F(Ragdoll, TheAreaSweepHandsBackFarBodiesAFifthOfASecondLater) {
  // 200 m from the first sweep's centre, beyond its 160, but only 50 m from the second's.
  root->transform()->SetPosition(Vector3(200, 0, 0));
  EntityManager::Instance().ReturnAllLivingRagdollsAroundPoint(Vector3(0, 0, 0), 160);
  EntityManager::Instance().ReturnAllLivingRagdollsAroundPoint(Vector3(150, 0, 0), 160);  // near: stays
  // Six frames are less than a fifth of a second, so nothing may have happened yet; the twelve
  // after them go past it.
  rt.StepFrames(6);
  EXPECT_TRUE(getUp->calls.empty());
  rt.StepFrames(12);
  // One entry for two sweeps: the far one handed the body back, and the near one neither added a
  // second hand-back nor called off the first.
  EXPECT_EQ(getUp->calls, (std::vector<std::string>{"HandBack dead event"}));
}

}  // namespace
