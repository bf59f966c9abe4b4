// Pooled enemies that fall as ragdolls, enemies that blow up where they die,
// and plates that hurt whatever rests on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/DamageCollider.h"
#include "combat/DeathRagdolls.h"
#include "combat/EffectDyingHitEntity.h"
#include "combat/RagdollGetUp.h"
#include "combat/RagdollMark.h"
#include "combat/RagdollableHitEntity.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Templates.h"
#include "tests/combat/BlastFixture.h"

namespace ragdollable_test {

using engine::Vector3;

// Records what the enemy asks of the get-up controller its ragdoll carries.
class RecordingGetUp : public engine::Behaviour, public RagdollGetUp {
 public:
  // Keeps one text per hand-back, in order, so a test can compare both the number of calls and
  // their flags.
  std::vector<std::string> calls;
  HitEntity* OriginHitEntity() const override { return nullptr; }
  RagdollState State() const override { return RagdollState::Ragdolled; }
  void SetRagdollWakeUpStatus(bool) override {}
  void TryWakeup() override {}
  void OnHealthChange(float) override {}
  void DeInitRagdoll(bool dead, bool dieEvent, bool instantly, int) override {
    // Each flag adds its word only when true: dead alone gives "HandBack dead". The last parameter
    // is left out of the text.
    calls.push_back(std::string("HandBack") + (dead ? " dead" : "") + (dieEvent ? " event" : "") +
                    (instantly ? " instantly" : ""));
  }
  void Drowning(float) override {}
};

class ShockRagdolls : public DeathRagdollSource {
 public:
  engine::SceneObject* shocked = nullptr;
  engine::SceneObject* GetSpecificRagdoll(DamageType type) const override {
    // Null for the other damage types means that there is no special ragdoll, and the enemy then
    // falls back on the one in its own m_Ragdoll.
    return type == DamageType::Energy ? shocked : nullptr;
  }
};

// Being a component as well as a VehicleShell, it can sit on the object that hits an enemy and
// name the driver to be credited.
class Shell : public engine::Behaviour, public VehicleShell {
 public:
  HitEntity* driver = nullptr;
  HitEntity* GetVehicleDriver() const override { return driver; }
};

// A self-exploding enemy that counts every hit it is offered, dead or not.
class CountingExploder : public EffectDyingHitEntity {
 public:
  int offered = 0;
  void OnHit(DamageType type, HitEntity* owner, float damage, const Vector3& pos, const Vector3& vec,
             float reduction) override {
    // Counted before the base class acts, because that call can kill the exploder and set off its
    // blast. A hit from its own blast would then show up as a second one.
    ++offered;
    EffectDyingHitEntity::OnHit(type, owner, damage, pos, vec, reduction);
  }
};

}  // namespace ragdollable_test

using ragdollable_test::RecordingGetUp;
// Registers the class so that the TestGetUp template can name it as a component type. The using
// line above makes the unqualified name visible here.
ENGINE_REFLECT(RecordingGetUp, engine::Behaviour) {}

namespace ragdollable_test {
namespace {

// A JSON array that SetUp places behind "children": in both ragdoll templates. The bodies have no
// gravity, so a velocity given at death can be read back unchanged.
constexpr const char* kBones = R"([ { "name": "metarig", "children": [
      { "name": "hips", "position": [0, 1, 0], "components": [ { "type": "BoxCollider", "size": [0.3, 0.3, 0.3] },
                                                             { "type": "Rigidbody", "useGravity": false } ],
        "children": [ { "name": "spine", "position": [0, 0.4, 0],
                        "components": [ { "type": "BoxCollider", "size": [0.3, 0.3, 0.3] },
                                        { "type": "Rigidbody", "useGravity": false } ] } ] } ] } ])";

class RagdollableTest : public blast_test::BlastFixture {
 protected:
  PoolManager* pool = nullptr;
  engine::SceneObject* enemyTemplate = nullptr;
  engine::SceneObject* ragdollTemplate = nullptr;
  engine::SceneObject* shockTemplate = nullptr;

  void SetUp() override {
    BlastFixture::SetUp();
    pool = PoolManager::Instance();
    std::string bones = kBones;
    ragdollTemplate = engine::Templates::Register(
        "TestRagdoll",
        engine::Json::parse(R"({ "name": "TestRagdoll", "layer": "SmallDynamic", "children": )" + bones + "}"));
    // Has the same bones as TestRagdoll and differs in name alone, so tests tell the two apart by
    // their pool.
    shockTemplate = engine::Templates::Register(
        "TestShockRagdoll",
        engine::Json::parse(R"({ "name": "TestShockRagdoll", "layer": "SmallDynamic", "children": )" + bones + "}"));
    engine::Templates::Register("TestGetUp", engine::Json::parse(R"({ "name": "TestGetUp",
        "components": [ { "type": "RecordingGetUp" } ] })"));
    // The model's bones stand at other places than the template's, so the copy shows.
    enemyTemplate = engine::Templates::Register("TestEnemy", engine::Json::parse(R"({ "name": "TestEnemy",
        "layer": "Character",
        "components": [ { "type": "BoxCollider", "size": [1, 2, 1] },
                        { "type": "RagdollableHitEntity", "m_RootModel": { "$object": "Model" },
                          "m_Ragdoll": { "$template": "TestRagdoll" }, "m_RagdollDestroyTime": 3,
                          "Health": { "Name": "Health", "Max": 100, "Current": 100, "RegenPerSecond": 0 } } ],
        "children": [ { "name": "Model", "children": [ { "name": "metarig", "children": [
            { "name": "hips", "position": [0, 0.9, 0.1], "children": [ { "name": "spine", "position": [0, 0.5, 0] } ] }
          ] } ] } ] })"));
  }
  void TearDown() override {
    // Tests register a source that is a local variable and is gone by now. Without this reset the
    // next test would be left with a dangling pointer.
    DeathRagdollSource::SetInstance(nullptr);
    BlastFixture::TearDown();
  }

  RagdollableHitEntity* TakeEnemy(const Vector3& at = Vector3(0, 0, 0), bool withGetUp = false) {
    auto* e =
        pool->GetFromPool(enemyTemplate, at, engine::Quaternion(1, 0, 0, 0))->GetComponent<RagdollableHitEntity>();
    // Set on the taken enemy rather than in the template, so enemies in other tests fall without a
    // get-up controller.
    if (withGetUp) e->RagdollWakeUper.Reset(engine::Templates::Get("TestGetUp"));
    return e;
  }
  int RagdollsOut(const std::string& name = "TestRagdoll") const {
    // The pool of a ragdoll that has never been used may not exist, which counts as none out.
    const PoolManager::PoolConfig* config = pool->FindPool(name);
    return config ? config->ItemsInUse : 0;
  }
  // Builds by hand a collision with one contact point a metre above the origin. Tests pass it
  // straight to OnCollisionEnter, so speed and normal are exact and no physics step is needed.
  static engine::Collision Impact(engine::SceneObject* other, const Vector3& relativeVelocity, const Vector3& normal) {
    engine::Collision c;
    c.gameObject = other;
    c.transform = other->transform();
    c.relativeVelocity = relativeVelocity;
    engine::ContactPoint p;
    p.point = Vector3(0, 1, 0);
    p.normal = normal;
    c.contacts.push_back(p);
    return c;
  }
  engine::SceneObject* Other(const char* layer) {
    // The object has neither collider nor body: for these tests its layer and the numbers in the
    // collision are enough.
    engine::SceneObject* o = rt.world().CreateObject(std::string("Other ") + layer);
    o->SetLayer(engine::Layers::NameToLayer(layer));
    return o;
  }
};

TEST_F(RagdollableTest, AHardHitThatKillsThrowsTheRagdollAtMostSixTimesTheHitVector) {
  RagdollableHitEntity* enemy = TakeEnemy(Vector3(5, 0, 0));
  enemy->Health.Current = 50;
  engine::SceneObject* ragdoll = nullptr;
  engine::Transform* hipsAtDeath = nullptr;
  // Both pointers are fetched inside the event because the enemy goes back to its pool during
  // OnHit and has dropped its ragdoll by the time the call returns.
  enemy->DiedEvent.Add([&] {
    ragdoll = enemy->CurrentRagdoll();
    hipsAtDeath = enemy->GetRagdollHips();
  });
  enemy->OnHit(DamageType::Bullet, nullptr, 80, Vector3(5, 1, 0), Vector3(0, 0, 1), 0);

  ASSERT_TRUE(enemy->Dead);
  // 80 damage against 50 health leaves 30: LastDamage holds the part beyond what was needed to
  // kill.
  EXPECT_FLOAT_EQ(enemy->LastDamage, 30);
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_TRUE(ragdoll->activeSelf());
  EXPECT_EQ(ragdoll->transform()->parent(), nullptr);
  engine::Transform* hips = ragdoll->transform()->Find("metarig/hips");
  engine::Transform* spine = ragdoll->transform()->Find("metarig/hips/spine");
  // The hit vector has length 1, so the limit of six times gives 6 along z. Both bones must have
  // it, not just the hips.
  for (engine::Transform* bone : {hips, spine})
    EXPECT_EQ(bone->gameObject()->GetComponent<engine::Rigidbody>()->velocity(), Vector3(0, 0, 6))
        << bone->gameObject()->name;
  // The pose is the model's, not the template's.
  EXPECT_EQ(hips->position(), Vector3(5, 0.9f, 0.1f));
  // The template's spine is also 1 + 0.4 = 1.4 high, the same as 0.9 + 0.5 in the model, so for
  // this bone it is the z of 0.1 that proves the copy.
  EXPECT_EQ(spine->position(), Vector3(5, 1.4f, 0.1f));
  EXPECT_NE(hips->gameObject()->GetComponent<RagdollMark>(), nullptr);
  EXPECT_EQ(hipsAtDeath, hips);
  // The dead enemy is back in its pool and forgot the ragdoll, which waits out its own timer.
  EXPECT_EQ(enemy->CurrentRagdoll(), nullptr);
  EXPECT_FALSE(enemy->gameObject()->activeSelf());
  EXPECT_EQ(pool->FindPool("TestEnemy")->ItemsInUse, 0);
  EXPECT_EQ(RagdollsOut(), 1);
  // Just past the m_RagdollDestroyTime of 3 s. The ragdoll returns by itself although its enemy
  // has long since let go of it.
  rt.StepSeconds(3.1f);
  EXPECT_EQ(RagdollsOut(), 0);
}

struct KnockCase {
  const char* name;
  const char* layer;
  Vector3 relativeVelocity;
  Vector3 normal;
  float dealt;  // 0: the collision is too soft to count
};

class Knockdown : public RagdollableTest, public ::testing::WithParamInterface<KnockCase> {};

// The enemy faces +z: a body from the front moves along -z toward it.
INSTANTIATE_TEST_SUITE_P(Collisions, Knockdown,
                         ::testing::Values(KnockCase{"HeavyFromTheFront", "BigDynamic", {0, 0, -4}, {0, 0, -1}, 12},
                                           KnockCase{"LightFromTheFront", "Default", {0, 0, -4}, {0, 0, -1}, 0},
                                           KnockCase{"LightFromBehindIsDoubled", "Default", {0, 0, 6}, {0, 0, 1}, 12},
                                           KnockCase{"HeavyFromBehind", "BigDynamic", {0, 0, 4}, {0, 0, 1}, 24},
                                           KnockCase{"JustUnderTheThreshold", "Default", {0, 0, -9.9f}, {0, 0, -1}, 0},
                                           KnockCase{
                                               "SeparatingContactStillHurts", "BigDynamic", {0, 0, 4}, {0, 0, -1}, 24}),
                         [](const ::testing::TestParamInfo<KnockCase>& info) { return std::string(info.param.name); });

// The cases fit speed times 3 for a BigDynamic body and times 2 for a blow from behind: 4 * 3 = 12
// from the front, 4 * 3 * 2 = 24 from behind, and 6 * 2 = 12 for a light body. A result of 9.9 is
// still too soft and does nothing at all. The side is told by the velocity, not by the normal: in
// the separating case the two point in opposite ways and the blow is still doubled.
TEST_P(Knockdown, HurtsAndKnocksDownFromTheThresholdOn) {
  const KnockCase& c = GetParam();
  RagdollableHitEntity* enemy = TakeEnemy();
  enemy->OnCollisionEnter(Impact(Other(c.layer), c.relativeVelocity, c.normal));
  EXPECT_FLOAT_EQ(enemy->Health.Current, 100 - c.dealt);
  EXPECT_FALSE(enemy->Dead);
  if (c.dealt > 0) {
    // A knocked-down enemy is alive but switched off, with its ragdoll lying in its place and
    // still linked to it.
    ASSERT_NE(enemy->CurrentRagdoll(), nullptr);
    EXPECT_EQ(enemy->LastDamageType, DamageType::Collision);
    EXPECT_FALSE(enemy->gameObject()->activeSelf());
    // A knock-down can be got up from: no mark for blasts on a body that will rise.
    EXPECT_EQ(enemy->GetRagdollHips()->gameObject()->GetComponent<RagdollMark>(), nullptr);
  } else {
    EXPECT_EQ(enemy->CurrentRagdoll(), nullptr);
    EXPECT_TRUE(enemy->gameObject()->activeSelf());
  }
}

TEST_F(RagdollableTest, ACollisionFromACarIsCreditedToItsDriverAndALethalOneLeavesOneRagdoll) {
  HitEntity* driver = MakeNpc(Vector3(0, 0, 10));
  engine::SceneObject* car = Other("BigDynamic");
  car->AddComponent<Shell>()->driver = driver;
  RagdollableHitEntity* enemy = TakeEnemy();
  // The heavy blow deals 4 * 3 = 12, more than the 10 left. One collision thus both kills and
  // would knock down, and the two paths together may leave only one ragdoll.
  enemy->Health.Current = 10;
  enemy->OnCollisionEnter(Impact(car, Vector3(0, 0, -4), Vector3(0, 0, -1)));
  ASSERT_TRUE(enemy->Dead);
  // The object that struck was the car, yet the hit belongs to the driver its shell names.
  EXPECT_EQ(enemy->LastHitOwner.Get(), driver);
  EXPECT_EQ(RagdollsOut(), 1);
  EXPECT_EQ(pool->FindPool("TestEnemy")->ItemsInUse, 0);
}

TEST_F(RagdollableTest, AKnockedDownEnemyRisesThroughItsGetUpAndTellsItWhenItDiesLying) {
  RagdollableHitEntity* enemy = TakeEnemy(Vector3(0), true);
  enemy->OnCollisionEnter(Impact(Other("BigDynamic"), Vector3(0, 0, -4), Vector3(0, 0, -1)));
  auto* getUp = dynamic_cast<RecordingGetUp*>(enemy->CurrentWakeUper());
  ASSERT_NE(getUp, nullptr);
  // The controller hangs on the hips with no offset, so it moves with the lying body instead of
  // staying where the enemy stood.
  EXPECT_EQ(getUp->transform()->parent(), enemy->GetRagdollHips());
  EXPECT_EQ(getUp->transform()->localPosition(), Vector3(0));
  EXPECT_FALSE(enemy->Dead);

  // A second knock while it lies there makes no second ragdoll.
  enemy->OnCollisionEnter(Impact(Other("BigDynamic"), Vector3(0, 0, -4), Vector3(0, 0, -1)));
  EXPECT_EQ(RagdollsOut(), 1);

  // Dying while down hands the existing ragdoll over to the controller as dead, without the event
  // or instant flag. The enemy returns to its pool, and the count of one shows that no second body
  // was dropped.
  enemy->Die();
  EXPECT_EQ(getUp->calls, std::vector<std::string>{"HandBack dead"});
  EXPECT_EQ(pool->FindPool("TestEnemy")->ItemsInUse, 0);
  EXPECT_EQ(RagdollsOut(), 1);
}

TEST_F(RagdollableTest, TheRagdollGoingBackFirstClearsTheLink) {
  RagdollableHitEntity* enemy = TakeEnemy();
  enemy->OnCollisionEnter(Impact(Other("BigDynamic"), Vector3(0, 0, -4), Vector3(0, 0, -1)));
  ASSERT_NE(enemy->CurrentRagdoll(), nullptr);
  // Here the ragdoll leaves before its enemy does. The link has to be cleared, or the enemy would
  // keep pointing at an object that the pool may hand to another.
  pool->ReturnToPool(enemy->CurrentRagdoll());
  EXPECT_EQ(enemy->CurrentRagdoll(), nullptr);
}

struct DeathCase {
  const char* name;
  DamageType type;
  // False leaves no source registered, so even an Energy death must manage with the enemy's own
  // ragdoll.
  bool sourceRegistered;
  const char* expectedPool;
};

class DeathRagdoll : public RagdollableTest, public ::testing::WithParamInterface<DeathCase> {};

INSTANTIATE_TEST_SUITE_P(
    DamageTypes, DeathRagdoll,
    ::testing::Values(DeathCase{"EnergyUsesTheShockedOne", DamageType::Energy, true, "TestShockRagdoll"},
                      DeathCase{"BulletUsesTheOrdinaryOne", DamageType::Bullet, true, "TestRagdoll"},
                      DeathCase{"NoDeathManager", DamageType::Energy, false, "TestRagdoll"}),
    [](const ::testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

TEST_P(DeathRagdoll, TheDeathManagerNamesTheRagdollOfTheKillingDamage) {
  const DeathCase& c = GetParam();
  ShockRagdolls source;
  source.shocked = shockTemplate;
  if (c.sourceRegistered) DeathRagdollSource::SetInstance(&source);
  RagdollableHitEntity* enemy = TakeEnemy();
  enemy->OnHit(c.type, nullptr, 500, Vector3(0), Vector3(0, 0, 1), 0);
  ASSERT_TRUE(enemy->Dead);
  // The sum guards against a death that takes both ragdolls; the next check then tells which one
  // it was.
  EXPECT_EQ(RagdollsOut("TestRagdoll") + RagdollsOut("TestShockRagdoll"), 1);
  EXPECT_EQ(RagdollsOut(c.expectedPool), 1);
}

TEST_F(RagdollableTest, AKnockDownIgnoresTheDeathManagersRagdolls) {
  ShockRagdolls source;
  source.shocked = shockTemplate;
  DeathRagdollSource::SetInstance(&source);
  RagdollableHitEntity* enemy = TakeEnemy();
  // Energy is the type for which the source would offer the shocked ragdoll, so getting
  // TestRagdoll shows that the source was not followed for a knock-down.
  enemy->LastDamageType = DamageType::Energy;
  enemy->ReplaceOnRagdoll(true);
  EXPECT_EQ(pool->PrefabOf(enemy->CurrentRagdoll())->name, "TestRagdoll");
}

TEST_F(RagdollableTest, ASelfExploderKilledByTheHeroBlastsOthersInTheHerosNameAndSparesItself) {
  engine::Templates::Register("TestSelfBlast", engine::Json::parse(R"({ "name": "TestSelfBlast",
      "components": [ { "type": "Explosion", "AffectedLayerMask": ["Character"], "ExplosionRange": 6,
                        "MaxDamage": 100 } ] })"));
  // At 20 m the hero is outside the 6 m blast, while the bystander at 2 m is inside it.
  weapons_test::TestHero* hero = MakeHero(Vector3(0, 0, -20));
  blast_test::Target* bystander = MakeTarget("Bystander", Vector3(2, 0, 0));
  engine::SceneObject* o = Place("Exploder", Vector3(0), Vector3(1));
  auto* exploder = o->AddComponent<CountingExploder>();
  exploder->m_DeadEffectPrefab.Reset(engine::Templates::Get("TestSelfBlast"));
  exploder->m_Offset = Vector3(0, 1, 0);
  // Called once the effect and its offset are in place.
  exploder->Init();

  exploder->OnHit(DamageType::Bullet, hero, 500, Vector3(0), Vector3(0, 0, 1), 0);
  ASSERT_TRUE(exploder->Dead);
  // The exploder is at the centre of its own blast and on the affected layer, so a count of one
  // means that only the bullet reached it.
  EXPECT_EQ(exploder->offered, 1);
  EXPECT_EQ(bystander->hits, 1);
  EXPECT_EQ(bystander->lastOwner, hero);
  ASSERT_EQ(Blasts(), 1);
  // The position at the origin plus m_Offset.
  EXPECT_EQ(LastBlastAt(), Vector3(0, 1, 0));
  ASSERT_NE(exploder->DeadEffect(), nullptr);
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(RagdollableTest, ASelfExploderWithoutABlastJustGoesAway) {
  engine::SceneObject* o = Place("Exploder", Vector3(0), Vector3(1));
  auto* exploder = o->AddComponent<EffectDyingHitEntity>();
  // m_DeadEffectPrefab is left empty. The death must still switch the object off, with no blast to
  // spawn.
  exploder->Init();
  exploder->Die();
  EXPECT_EQ(Blasts(), 0);
  EXPECT_FALSE(o->activeSelf());
}

// A body resting on the plate, under gravity, on the real contact callbacks.
class DamageColliderTest : public blast_test::BlastFixture {
 protected:
  DamageCollider* plate = nullptr;
  void SetUp() override {
    BlastFixture::SetUp();
    engine::SceneObject* o = rt.world().CreateObject("Plate");
    o->SetLayer(engine::Layers::NameToLayer("Terrain"));
    // The plate is 1 m thick and centred at -0.5, so its top is at y 0, and bodies 1 m high placed
    // at y 0.5 rest on it from the start.
    o->transform()->SetPosition(Vector3(0, -0.5f, 0));
    o->AddComponent<engine::BoxCollider>()->size = Vector3(20, 1, 20);
    plate = o->AddComponent<DamageCollider>();
    // Two different amounts, so a mix-up between the sides would show in the health left.
    plate->m_PlayerDamage = 5;
    plate->m_OtherDamage = 2;
  }
  HitEntity* Resting(const std::string& name, const Vector3& at, Faction faction) {
    engine::SceneObject* o = Place(name, at, Vector3(1));
    o->AddComponent<engine::Rigidbody>()->mass = 80;
    auto* e = o->AddComponent<HitEntity>();
    Ready(e);
    // Set after Ready. The faction decides which of the plate's two amounts applies.
    e->Faction = faction;
    return e;
  }
  // Counts the physics steps in which the body touched something.
  struct Steps : engine::Behaviour {
    // Enter reports the first step of a contact and Stay the later ones. With the plate as the
    // only thing touched, that adds one for each step.
    int touching = 0;
    void OnCollisionEnter(const engine::Collision&) override { ++touching; }
    void OnCollisionStay(const engine::Collision&) override { ++touching; }
  };
};

TEST_F(DamageColliderTest, EachSideLosesItsOwnDamageOnceEveryPhysicsStepOfContact) {
  HitEntity* hero = Resting("Hero", Vector3(0, 0.5f, 0), Faction::Player);
  HitEntity* other = Resting("Other", Vector3(4, 0.5f, 0), Faction::Gang);
  auto* heroSteps = hero->gameObject()->AddComponent<Steps>();
  auto* otherSteps = other->gameObject()->AddComponent<Steps>();
  rt.StepSeconds(1);
  // Makes sure that there was lasting contact; with no steps counted, the health checks below
  // would pass on an untouched body. At 40 steps the hero would have 1000 - 5 * 40 = 800 left and
  // the other 1000 - 2 * 40 = 920.
  ASSERT_GE(heroSteps->touching, 40);
  EXPECT_FLOAT_EQ(hero->Health.Current, 1000 - 5.f * heroSteps->touching);
  EXPECT_FLOAT_EQ(other->Health.Current, 1000 - 2.f * otherSteps->touching);
  EXPECT_EQ(hero->LastDamageType, DamageType::Collision);
  // The plate has no owner behind it and is itself recorded as the one who hit.
  EXPECT_EQ(hero->LastHitOwner.Get(), plate);
}

}  // namespace
}  // namespace ragdollable_test
