/*
 * Checks how a humanoid takes harm and gives way to a ragdoll, through collisions, death, drowning
 * and excess speed, and when his footsteps sound. HumanTest stands the hero on flat ground and
 * passes hand-made contacts straight to OnCollisionEnter, so the outcome can be read without a
 * step. A knock-down switches the hero's object off, brings in the ragdoll and reports its
 * wake-upper through OnRagdoll. Footsteps and SpeedKnockDown build on HeroFixture instead: one
 * drives the hero with the stick, the other moves a bare Human along.
 */
#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "hero/RagdollWakeUper.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

class HumanTest : public HeroFixture {
 protected:
  engine::SceneObject* other = nullptr;
  void SetUp() override {
    HeroFixture::SetUp();
    FlatGround();
    SpawnHero(Vector3(0, 0, 0));  // facing +z
    Steps(3);
    other = rt.world().CreateObject("Other");
  }
  // A contact whose other body approaches with relativeVelocity along normal (normal points at the character).
  engine::Collision Contact(const Vector3& relativeVelocity, const Vector3& normal, const char* layer = "Default") {
    other->SetLayer(engine::Layers::NameToLayer(layer));
    engine::Collision c;
    c.gameObject = other;
    c.transform = other->transform();
    c.relativeVelocity = relativeVelocity;
    engine::ContactPoint p;
    p.point = Position() + Vector3(0, 1, 0.3f);
    p.normal = normal;
    c.contacts.push_back(p);
    return c;
  }
};

struct ImpactCase {
  const char* name;
  Vector3 relativeVelocity;
  Vector3 normal;
  const char* layer;
  float damage;  // 0: nothing happens
};

class CollisionKnockDown : public HumanTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(CollisionKnockDown, HurtsAndKnocksDownFromTheThreshold) {
  const ImpactCase& c = GetParam();
  RagdollWakeUper* wakeUper = nullptr;
  int raised = 0;
  // The handler has to run inside OnCollisionEnter, since no step is taken before raised and
  // wakeUper are checked.
  human->OnRagdoll.Add([&](RagdollWakeUper* w) {
    ++raised;
    wakeUper = w;
  });
  human->OnCollisionEnter(Contact(c.relativeVelocity, c.normal, c.layer));
  EXPECT_NEAR(human->Health.Current, 100 - c.damage, 1e-3f) << "a collision never heals";
  if (c.damage == 0) {
    EXPECT_EQ(human->CurrentRagdoll(), nullptr);
    EXPECT_TRUE(hero->activeSelf());
    return;
  }
  EXPECT_EQ(human->LastDamageType, DamageType::Collision);
  ASSERT_NE(human->CurrentRagdoll(), nullptr);
  EXPECT_TRUE(human->CurrentRagdoll()->activeInHierarchy());
  EXPECT_FALSE(hero->activeSelf()) << "the ragdoll stands in for the character";
  ASSERT_EQ(raised, 1);
  ASSERT_NE(wakeUper, nullptr);
  EXPECT_EQ(wakeUper->CurrentState, RagdollState::Ragdolled);
  EXPECT_EQ(wakeUper->OriginObject(), hero);
  EXPECT_FLOAT_EQ(wakeUper->CurrentHealth(), 100 - c.damage);
  EXPECT_EQ(wakeUper->transform()->parent(), human->GetRagdollHips());
}

// The threshold of 10 is inclusive and applies after the multipliers, and the damage equals the
// multiplied impact. BigDynamic at 4 gives 4 * 3 = 12 and knocks down, but 3.2 * 3 = 9.6 does
// nothing. A push of 5 along the hero's +z facing gives 5 * 2 = 10, just enough. The last case
// turns the normal round and still expects 12, so the sign of the impact along the normal must not
// matter.
INSTANTIATE_TEST_SUITE_P(
    Impacts, CollisionKnockDown,
    ::testing::Values(ImpactCase{"JustBelowThreshold", Vector3(0, 0, -9.9f), Vector3(0, 0, -1), "Default", 0},
                      ImpactCase{"AtThreshold", Vector3(0, 0, -10), Vector3(0, 0, -1), "Default", 10},
                      ImpactCase{"BigDynamicCountsThrice", Vector3(0, 0, -4), Vector3(0, 0, -1), "BigDynamic", 12},
                      ImpactCase{"BigDynamicBelow", Vector3(0, 0, -3.2f), Vector3(0, 0, -1), "BigDynamic", 0},
                      ImpactCase{"AlongTheFacingCountsTwice", Vector3(0, 0, 5), Vector3(0, 0, 1), "Default", 10},
                      ImpactCase{"NormalAgainstTheApproach", Vector3(0, 0, -12), Vector3(0, 0, 1), "Default", 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HumanTest, NoCollisionKnockDownsInWater) {
  // Set by hand and used before a step could refresh it. On land an impact of 30 would be three
  // times the knock-down threshold.
  human->IsInWater = true;
  human->OnCollisionEnter(Contact(Vector3(0, 0, -30), Vector3(0, 0, -1)));
  EXPECT_FLOAT_EQ(human->Health.Current, 100);
  EXPECT_EQ(human->CurrentRagdoll(), nullptr);
}

TEST_F(HumanTest, KnockDownInvulnerabilityNests) {
  human->SetRDCollInvul(true);
  human->SetRDCollInvul(true);
  // The immunity is a count, not a flag: two grants less one release leave one, so it still holds.
  human->SetRDCollInvul(false);
  EXPECT_TRUE(human->RDCollInvul());
  human->OnCollisionEnter(Contact(Vector3(0, 0, -15), Vector3(0, 0, -1)));
  EXPECT_FLOAT_EQ(human->Health.Current, 85) << "it still hurts";
  EXPECT_EQ(human->CurrentRagdoll(), nullptr);
  human->SetRDCollInvul(false);
  // The count is already zero here. If it dropped to -1, the next grant would only bring it back
  // to 0 and the last collision check would fail.
  human->SetRDCollInvul(false);  // never below zero
  EXPECT_FALSE(human->RDCollInvul());
  human->SetRDCollInvul(true);
  EXPECT_TRUE(human->RDCollInvul());

  human->SetRDExpInvul(true);
  EXPECT_TRUE(human->RDFullInvul());
  // Releases one grant of each kind: the collision grant and the explosion grant made just above
  // both go from one to zero.
  human->SetRDFullInvul(false);
  EXPECT_FALSE(human->RDCollInvul());
  EXPECT_FALSE(human->RDExpInvul());
}

TEST_F(HumanTest, TheRagdollTakesThePoseAndTheCappedHitVelocity) {
  // Away from the origin, so a ragdoll left at the origin could not pass the hips check.
  hero->transform()->SetPosition(Vector3(2, 0, 3));
  Steps(2);
  human->LastHitVector = Vector3(1, 0, 0);
  human->LastDamage = 100;
  // Read before the swap, while the hero's own skeleton still holds the pose to compare with.
  const Vector3 hips = human->GetHips()->position();
  human->ReplaceOnRagdoll(false, false);
  EXPECT_FLOAT_EQ(human->LastDamage, 35);
  // The damage of 100 is capped at 35, and the push along the hit vector is a fifth of that, 7. At
  // the same rate the uncapped value would give 20.
  EXPECT_NEAR(human->VelocityDamage().x, 7, 1e-4f);
  engine::Transform* ragdollHips = human->GetRagdollHips();
  ASSERT_NE(ragdollHips, nullptr);
  EXPECT_NEAR(engine::math::Distance(ragdollHips->position(), hips), 0, 1e-4f);
  EXPECT_EQ(ragdollHips->gameObject()->layer(), 12);
  // The push is looked for on the rigidbody after one step, with a wider tolerance for what that
  // step does to the speed.
  Steps(1);
  auto* rb = ragdollHips->gameObject()->GetComponent<engine::Rigidbody>();
  EXPECT_NEAR(rb->velocity().x, 7, 0.1f);
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move) << "the controller is reset";

  human->ClearCurrentRagdoll();
  EXPECT_EQ(human->CurrentRagdoll(), nullptr);
  // Clearing switches the ragdoll off without destroying it at once, so the hips pointer can still
  // be read here.
  EXPECT_FALSE(ragdollHips->gameObject()->activeInHierarchy());
}

TEST_F(HumanTest, ADeathWithoutARagdollFallsWithoutGetUpAndIsClearedAfterTheDestroyTime) {
  human->DestroyTime = 4;
  // A marker that is never dereferenced: it tells a handler called with null from one that was not
  // called at all.
  RagdollWakeUper* wakeUper = reinterpret_cast<RagdollWakeUper*>(1);
  human->OnRagdoll.Add([&](RagdollWakeUper* w) { wakeUper = w; });
  const double now = engine::Time::time();
  human->Die();
  EXPECT_TRUE(human->Dead);
  ASSERT_NE(human->CurrentRagdoll(), nullptr);
  EXPECT_EQ(wakeUper, nullptr);
  // DestroyRagdollTime is a point in time, not a duration: the time of death plus the 4 s of
  // DestroyTime.
  EXPECT_NEAR(human->DestroyRagdollTime, now + 4, 0.05);
  engine::SceneObject* ragdoll = human->CurrentRagdoll();
  Seconds(3.8f);
  EXPECT_TRUE(ragdoll->activeInHierarchy());
  // Brings the total to 3.8 + 0.4 = 4.2 s, just past the 4 s, while the check before it fell just
  // short.
  Seconds(0.4f);
  EXPECT_EQ(human->CurrentRagdoll(), nullptr) << "cleared although the dead character's object is inactive";
  EXPECT_FALSE(ragdoll->activeInHierarchy());
}

TEST_F(HumanTest, DrowningHurtsByTheSecond) {
  human->Drowning(0, 2);
  // The rate is 10 * 2 = 20 health per second, and one call takes the share of a single frame.
  EXPECT_NEAR(human->Health.Current, 100 - 10 * 2 * engine::Time::deltaTime(), 1e-4f);
  human->Dead = true;
  const float before = human->Health.Current;
  human->Drowning(0, 2);
  EXPECT_FLOAT_EQ(human->Health.Current, before);
}

struct FootstepCase {
  const char* name;
  float deflection;
  bool sounds;
};

class Footsteps : public HeroFixture, public ::testing::WithParamInterface<FootstepCase> {};

TEST_P(Footsteps, PlayOnlyAboveAWalk) {
  const FootstepCase& c = GetParam();
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  // Off by default. With it on, the driver calls Footsteps in each step before Move.
  driver->footsteps = true;
  Stick(Vector3(0, 0, 1), c.deflection);
  Seconds(0.5f);
  engine::AudioSource* source = human->AudioSource.Get();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->isPlaying(), c.sounds);
  if (c.sounds) {
    EXPECT_EQ(source->clip, human->footsteps.front());
  }
}

INSTANTIATE_TEST_SUITE_P(Sticks, Footsteps,
                         ::testing::Values(FootstepCase{"Still", 0, false}, FootstepCase{"Creeping", 0.1f, false},
                                           FootstepCase{"Walking", 0.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpeedCheckCase {
  const char* name;
  float speed;
  bool knocked;
};

// Carries its object along +x at a fixed speed.
class Mover : public engine::Behaviour {
 public:
  float speed = 0;
  void FixedUpdate() override {
    // No rigidbody velocity is set, so the speed shows only as a change of position from step to
    // step.
    transform()->SetPosition(transform()->position() + Vector3(speed * engine::Time::deltaTime(), 0, 0));
  }
};

class SpeedKnockDown : public HeroFixture, public ::testing::WithParamInterface<SpeedCheckCase> {};

TEST_P(SpeedKnockDown, AfterTheGraceTime) {
  const SpeedCheckCase& c = GetParam();
  engine::SceneObject* o = rt.world().CreateObject("Walker");
  auto* h = o->AddComponent<Human>();
  // This Human comes from no template, so the two templates the knock-down needs are assigned by
  // hand before the first step.
  h->Ragdoll = engine::Templates::Get("HumanRagdoll");
  h->RagdollWakeUper = engine::Templates::Get("RagdollWakeUper");
  o->AddComponent<Mover>()->speed = c.speed;
  Seconds(1.9f);
  EXPECT_EQ(h->CurrentRagdoll(), nullptr) << "within 2 s of being enabled";
  // Now 3.2 s in all, past the grace time. A speed of 23 knocks down and 21 does not, so the limit
  // lies between them.
  Seconds(1.3f);
  EXPECT_EQ(h->CurrentRagdoll() != nullptr, c.knocked);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedKnockDown,
                         ::testing::Values(SpeedCheckCase{"Fast", 23, true},
                                           SpeedCheckCase{"BelowTheLimit", 21, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hero_test
