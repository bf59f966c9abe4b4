/*
 * Blasts are set off with Init and judged by what they leave on recording targets, physics bodies
 * and the pool. The fixture's builders place the objects, and Init then finds the victims, deals
 * the damage and hands out the pushes within the call. Counters and recorded forces can therefore
 * be read straight after it, while the velocity of a rigidbody shows only after Step(). The
 * expected numbers fit a range of 10, a top damage of 100 and a top force of 1000, so a box
 * centred 3 away, with its near face at 2.5, gets 75 damage and 750 force.
 */
#include <gtest/gtest.h>

#include "combat/Explosion.h"
#include "core/PoolManager.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Templates.h"
#include "tests/combat/BlastFixture.h"
#include "tests/testing/CaseName.h"

namespace blast_test {
namespace {

class ExplosionTest : public BlastFixture {
 protected:
  // A few physics steps, so pushes show as velocities.
  void Step() { rt.StepSeconds(0.1f); }
};

// ---------------------------------------------------------------- damage

struct FalloffCase {
  const char* name;
  // The distance that counts runs to the box's near face, half a unit closer than this centre.
  Vector3 boxCentre;
  float damage;
  // Wide for the edge case, where a sliver of damage is still dealt.
  float tolerance;
};

class BlastFalloff : public ExplosionTest, public ::testing::WithParamInterface<FalloffCase> {};

// Damage is the maximum times (1 - distance / range). A centre at 3 puts the face at 2.5, a
// quarter of the range, which leaves 75. At 10.49 the face is at 9.99 and about 0.1 is left, still
// counted as a hit. At 0.2 the box holds the blast's centre, so the distance is 0 and the full 100
// arrives.
TEST_P(BlastFalloff, DamageFallsLinearlyToTheNearestPointOfTheTargetsBox) {
  const FalloffCase& c = GetParam();
  Target* target = MakeTarget("Target", c.boxCentre);
  MakeExplosion(Vector3(0))->Init(nullptr);
  EXPECT_EQ(target->hits, 1);
  EXPECT_NEAR(target->taken, c.damage, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Distances, BlastFalloff,
                         ::testing::Values(FalloffCase{"AQuarterOfTheRange", Vector3(3, 0, 0), 75, 0.01f},
                                           FalloffCase{"BoxTouchingTheEdge", Vector3(10.49f, 0, 0), 0, 0.2f},
                                           FalloffCase{"CentreInsideTheBox", Vector3(0.2f, 0, 0), 100, 0.01f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each part passes its damage on to the same owner through RerouteEntity, so the blast has to
// count victims by entity and not by collider. Counting colliders would give three hits here.
TEST_F(ExplosionTest, AnEntityWithThreeBodyPartsInRangeIsDamagedOnce) {
  engine::SceneObject* npc = rt.world().CreateObject("Npc");
  npc->transform()->SetPosition(Vector3(4, 0, 0));
  auto* owner = npc->AddComponent<Target>();
  Ready(owner);
  for (float y : {0.f, 1.f, 2.f}) {
    engine::SceneObject* part = Place("Part", Vector3(3, y, 0), Vector3(0.5f));
    part->transform()->SetParent(npc->transform());
    part->AddComponent<BodyPartDamageReciever>()->RerouteEntity = owner;
  }
  MakeExplosion(Vector3(0))->Init(nullptr);
  EXPECT_EQ(owner->hits, 1);
}

// The wall crosses the line from the centre to both the target and the crate. The crate weighs 10,
// well over the mass limit for pushes, so only the wall can explain its standing still. The open
// target on the other side proves that the blast went off.
TEST_F(ExplosionTest, AWallOnTheBlockerLayersShieldsFromDamageAndPush) {
  MakeWall(Vector3(1.5f, 0, 0), Vector3(0.2f, 6, 6));
  Target* behind = MakeTarget("Behind", Vector3(3, 0, 0));
  engine::Rigidbody* crate = MakeBody("Crate", Vector3(3, 0, 1.5f), 10);
  Target* open = MakeTarget("Open", Vector3(-3, 0, 0));
  MakeExplosion(Vector3(0))->Init(nullptr);
  Step();
  EXPECT_EQ(behind->hits, 0);
  EXPECT_NEAR(crate->velocity().x, 0, 1e-3f);
  EXPECT_EQ(open->hits, 1);
}

TEST_F(ExplosionTest, TheIgnoredObjectAndEverythingBelowItAreSpared) {
  Target* self = MakeTarget("Self", Vector3(1, 0, 0));
  Target* part = MakeTarget("Arm", Vector3(1, 1, 0));
  part->transform()->SetParent(self->transform());
  Target* other = MakeTarget("Other", Vector3(-1, 0, 0));
  // A null entry in the list has to be skipped without ending the search, since the object to
  // spare comes after it.
  engine::SceneObject* ignored[] = {nullptr, self->gameObject()};
  MakeExplosion(Vector3(0))->Init(other, ignored);
  EXPECT_EQ(self->hits, 0);
  EXPECT_EQ(part->hits, 0);
  // Owning the blast gives no protection: the owner is hurt like anyone else and is reported as
  // the source of its own damage.
  EXPECT_EQ(other->hits, 1);
  EXPECT_EQ(other->lastOwner, other);
}

// ---------------------------------------------------------------- pushes

TEST_F(ExplosionTest, ARagdollPartAtAQuarterOfTheRangeGets750TimesItsMultiplier) {
  engine::Rigidbody* part = MakeBody("Hips", Vector3(3, 0, 0), 5);
  Explosion* blast = MakeExplosion(Vector3(0));
  blast->ForceMultipliers.ragdoll = 2;
  blast->Init(nullptr);
  Step();
  // Velocity is impulse over mass: 750 at a quarter of the range, doubled by the multiplier to
  // 1500, over a mass of 5 gives 300.
  EXPECT_NEAR(part->velocity().x, 750 * 2 / 5.0f, 0.5f);
  EXPECT_NEAR(part->velocity().y, 0, 0.5f);
}

struct MassCase {
  float mass;
  bool pushed;
};

class BlastMass : public ExplosionTest, public ::testing::WithParamInterface<MassCase> {};

// The limit itself is included: a mass of 4.5 is pushed and a mass of 4 is left alone.
TEST_P(BlastMass, BodiesLighterThanFourAndAHalfStay) {
  engine::Rigidbody* crate = MakeBody("Crate", Vector3(3, 0, 0), GetParam().mass);
  MakeExplosion(Vector3(0))->Init(nullptr);
  Step();
  EXPECT_EQ(crate->velocity().x > 1, GetParam().pushed);
}

INSTANTIATE_TEST_SUITE_P(Masses, BlastMass, ::testing::Values(MassCase{4, false}, MassCase{4.5f, true}),
                         [](const auto& info) { return testing_support::CaseName("Mass", info.param.mass); });

struct KnockCase {
  const char* name;
  bool changeOnRagdoll, dead, proof;
  // One knock needs all three: the switch on, the person alive and not proof.
  int knocks;
};

class BlastKnock : public ExplosionTest, public ::testing::WithParamInterface<KnockCase> {};

TEST_P(BlastKnock, PeopleAndVehiclesArePushedOnlyWhenTheBlastChangesThemOnRagdoll) {
  const KnockCase& c = GetParam();
  auto* person = MakeTarget<Person>("Person", Vector3(3, 0, 0));
  person->proof = c.proof;
  if (c.dead) person->Die();
  Car* car = MakeTarget<Car>("Car", Vector3(-3, 0, 0));
  car->body = car->gameObject()->AddComponent<engine::Rigidbody>();
  car->body->mass = 1000;
  // Without this, a tenth of a second of falling would hide the small lift checked below.
  car->body->useGravity = false;
  Explosion* blast = MakeExplosion(Vector3(0));
  blast->ChangeHumanOnRagdoll = c.changeOnRagdoll;
  blast->ForceMultipliers.human = 5;
  blast->Init(nullptr);
  Step();
  EXPECT_EQ(person->knocks, c.knocks);
  if (c.knocks) {
    EXPECT_NEAR(person->force.x, 750 * 5, 0.5f);
    // The lift is a fixed 1 added after scaling; the multiplier of 5 acts on the sideways part
    // only.
    EXPECT_NEAR(person->force.y, 1, 1e-4f);
  }
  // The switch governs pushes alone, so the car takes its damage in every row.
  EXPECT_EQ(car->hits, 1);
  // Thrown away from the centre and lifted.
  EXPECT_EQ(car->body->velocity().x < -0.1f, c.changeOnRagdoll);
  // The car follows the switch only: in the dead and blast-proof rows it still flies, although the
  // person beside the blast doesn't.
  EXPECT_EQ(car->body->velocity().y > 0.1f, c.changeOnRagdoll);
}

INSTANTIATE_TEST_SUITE_P(People, BlastKnock,
                         ::testing::Values(KnockCase{"Knocked", true, false, false, 1},
                                           KnockCase{"NotChangedOnRagdoll", false, false, false, 0},
                                           KnockCase{"Dead", true, true, false, 0},
                                           KnockCase{"BlastProof", true, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The nearest point of the box is the blast's centre itself, so there is no direction to push in.
// The hit vector has to stay zero, not become the result of normalising a zero length, and only
// the fixed lift is left.
TEST_F(ExplosionTest, APersonWithTheCentreInsideIsThrownStraightUp) {
  auto* person = MakeTarget<Person>("Person", Vector3(0, 0.3f, 0));
  Explosion* blast = MakeExplosion(Vector3(0));
  blast->ChangeHumanOnRagdoll = true;
  blast->Init(nullptr);
  EXPECT_NEAR(person->taken, 100, 0.01f);
  EXPECT_EQ(person->lastVector, Vector3(0));
  EXPECT_EQ(person->force, Vector3(0, 1, 0));
}

// The prop takes precedence over the entity on the same object: it gets the push, 750 times 5, and
// the entity gets no hit.
TEST_F(ExplosionTest, APropTurnsPhysicalWithoutDamageEvenWhenItCarriesAnEntity) {
  Target* target = MakeTarget("Bin", Vector3(3, 0, 0));
  auto* prop = target->gameObject()->AddComponent<Prop>();
  Explosion* blast = MakeExplosion(Vector3(0));
  blast->ForceMultipliers.PDO = 5;
  blast->Init(nullptr);
  EXPECT_EQ(target->hits, 0);
  EXPECT_EQ(prop->pushes, 1);
  EXPECT_NEAR(prop->force.x, 750 * 5, 0.5f);
}

TEST_F(ExplosionTest, TheForceOfTheOverloadWithForceStaysForTheNextBlast) {
  MakeTarget("Target", Vector3(3, 0, 0));
  Explosion* blast = MakeExplosion(Vector3(0));
  blast->Init(nullptr, 40, 5, 500);
  // The short overload reuses what the long one stored. The face at 2.5 is now half of the range
  // of 5, which leaves 20 damage and 250 force.
  blast->Init(nullptr);
  EXPECT_EQ(blast->MaxForce, 500);
  EXPECT_EQ(blast->MaxDamage, 40);
  EXPECT_EQ(blast->ExplosionRange, 5);
  EXPECT_NEAR(blast->CurrentForce(), 500 * 0.5f, 1e-3f);
  EXPECT_NEAR(blast->CurrentDamage(), 40 * 0.5f, 1e-3f);
}

// ---------------------------------------------------------------- pooling

TEST_F(ExplosionTest, APooledBlastShowsItselfAndIsBackInItsPoolWithinTheCall) {
  engine::SceneObject* tmpl = engine::Templates::Register("TestBlast", engine::Json::parse(R"({ "name": "TestBlast",
      "components": [ { "type": "Explosion", "AffectedLayerMask": ["Character"], "ExplosionRange": 10,
                        "MaxDamage": 100 } ] })"));
  Target* target = MakeTarget("Target", Vector3(3, 0, 4));
  // Placed away from the origin, so that the reported blast position can't match by chance.
  engine::SceneObject* o = PoolManager::Instance()->GetFromPool(tmpl, Vector3(0, 0, 4), engine::Quaternion(1, 0, 0, 0));
  o->GetComponent<Explosion>()->Init(nullptr);
  EXPECT_EQ(target->hits, 1);
  ASSERT_EQ(Blasts(), 1);
  EXPECT_EQ(LastBlastAt(), Vector3(0, 0, 4));
  // No frame runs between Init and this check, so a caller has to treat a pooled blast as given
  // back once Init returns.
  EXPECT_EQ(PoolManager::Instance()->FindPool("TestBlast")->ItemsInUse, 0);
  EXPECT_FALSE(o->activeSelf());
}

}  // namespace
}  // namespace blast_test
