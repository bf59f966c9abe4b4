/*
 * Places damaging areas among walking and standing targets, lets time pass and checks who is on
 * the area's list and how often each was hit. An area finds its targets in two ways: activation
 * gathers the colliders already around it, and afterwards its trigger volume reports bodies that
 * enter or leave. The entities to be damaged are derived from those colliders, so several
 * colliders can stand for one entity.
 */
#include <gtest/gtest.h>

#include "combat/EffectArea.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/combat/BlastFixture.h"

namespace blast_test {
namespace {

// By default the area keeps a constant radius of 2, lasts 10 s and deals 100 damage each second; a
// test overrides only what it is about.
struct AreaSpec {
  float radius = 2;
  float duration = 10;
  float minRadius = 2, maxRadius = 2, grow = 0;
  float ticPeriod = 1, damagePerTic = 100;
};

class EffectAreaTest : public BlastFixture {
 protected:
  // Made inactive and switched on once its fields are set, as a template copy is.
  DamageOverTimeArea* MakeArea(const Vector3& at, const AreaSpec& s = {}) {
    engine::SceneObject* o = rt.world().CreateObject("Fire");
    o->SetActive(false);
    o->transform()->SetPosition(at);
    o->AddComponent<engine::SphereCollider>()->radius = s.radius;
    auto* area = o->AddComponent<DamageOverTimeArea>();
    area->AffectedLayers = TargetLayers();
    area->EffectDuration = s.duration;
    area->MinRadius = s.minRadius;
    area->MaxRadius = s.maxRadius;
    area->GrowPerSecond = s.grow;
    area->TicPeriod = s.ticPeriod;
    area->DamagePerTic = s.damagePerTic;
    o->SetActive(true);
    return area;
  }
  // A moving entity: trigger volumes only hear bodies.
  template <class T = Target>
  T* MakeWalker(const std::string& name, const Vector3& at) {
    T* e = MakeTarget<T>(name, at);
    // The body has no gravity, so the walker stays where it was put until the test teleports it.
    auto* body = e->gameObject()->template AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    return e;
  }
  // Moves the transform and the body together, so that neither is left at the old place for the
  // next physics step.
  static void Teleport(engine::SceneObject* o, const Vector3& to) {
    o->transform()->SetPosition(to);
    o->GetComponent<engine::Rigidbody>()->SetPosition(to);
  }
};

TEST_F(EffectAreaTest, TheThirdTicKillsAnEntityOf250HealthAndDropsIt) {
  Target* npc = MakeWalker("Npc", Vector3(0.5f, 0, 0));
  npc->Health.Max = npc->Health.Current = 250;
  DamageOverTimeArea* area = MakeArea(Vector3(0));
  area->Activate(nullptr);
  EXPECT_TRUE(area->IsAffected(npc));
  Seconds(2.1f);
  EXPECT_EQ(npc->hits, 2);
  EXPECT_FALSE(npc->IsDead());
  Seconds(1.0f);
  EXPECT_EQ(npc->hits, 3);
  EXPECT_TRUE(npc->IsDead());
  EXPECT_FALSE(area->IsAffected(npc));
}

// Grows by 1 per second from 1, reaching 3 after two seconds. One step of 0.02 s may carry it past
// the limit, hence at most 3.02 plus a little for rounding. The trigger collider must have the
// very same radius, as it decides who is touched.
TEST_F(EffectAreaTest, AGrowingAreaReachesItsMaximumAndStopsOneStepBeyond) {
  AreaSpec s;
  s.minRadius = 1, s.maxRadius = 3, s.grow = 1;
  DamageOverTimeArea* area = MakeArea(Vector3(0), s);
  area->Activate();
  Seconds(2);
  EXPECT_NEAR(area->CurrentRadius(), 3, 0.05f);
  Seconds(2);
  EXPECT_GT(area->CurrentRadius(), 3);
  EXPECT_LE(area->CurrentRadius(), 3 + 0.021f);
  EXPECT_EQ(area->GetComponent<engine::SphereCollider>()->radius, area->CurrentRadius());
  // A new activation starts from the smallest radius again.
  area->Deactivate();
  area->Activate();
  EXPECT_EQ(area->CurrentRadius(), 1);
}

// Activate is never called: with a duration of 0, enabling the component starts the area and
// disabling it ends it.
TEST_F(EffectAreaTest, AnAreaWithoutDurationIsActiveExactlyWhileItsObjectIsEnabled) {
  AreaSpec s;
  s.duration = 0;
  DamageOverTimeArea* area = MakeArea(Vector3(0), s);
  EXPECT_TRUE(area->IsActive());
  Seconds(3);
  EXPECT_TRUE(area->IsActive());
  area->SetEnabled(false);
  EXPECT_FALSE(area->IsActive());
  area->SetEnabled(true);
  EXPECT_TRUE(area->IsActive());
}

// The walker stands inside the whole time, so the lists can only have been emptied by the area
// ending at 1.5 s. Its collider is switched off as well.
TEST_F(EffectAreaTest, ATimedAreaEndsAfterItsDurationAndEmptiesItsLists) {
  Target* npc = MakeWalker("Npc", Vector3(0.5f, 0, 0));
  AreaSpec s;
  s.duration = 1.5f;
  DamageOverTimeArea* area = MakeArea(Vector3(0), s);
  area->Activate();
  Seconds(1.6f);
  EXPECT_FALSE(area->IsActive());
  EXPECT_EQ(area->AffectedColliderCount(), 0);
  EXPECT_FALSE(area->IsAffected(npc));
  EXPECT_FALSE(area->GetComponent<engine::SphereCollider>()->enabled());
}

// The shooter is the owner of the damage and stands inside the area too. Being on the ignore list
// spares him, while the victim's hits still name him as their owner.
TEST_F(EffectAreaTest, AnIgnoredShooterIsNeverDamagedWhileOthersAre) {
  Target* shooter = MakeWalker("Shooter", Vector3(0.6f, 0, 0));
  Target* victim = MakeWalker("Victim", Vector3(-0.6f, 0, 0));
  DamageOverTimeArea* area = MakeArea(Vector3(0));
  HitEntity* ignored[] = {shooter};
  area->SetIgnorable(ignored);
  area->Activate(shooter);
  Seconds(2.1f);
  EXPECT_EQ(shooter->hits, 0);
  EXPECT_EQ(victim->hits, 2);
  EXPECT_EQ(victim->lastOwner, shooter);
}

// The checks follow activation without a step between, so the gathering happens inside the call.
// The targets have no rigid body, so it does not depend on trigger events. One target stands
// beside the area and one beside the world origin, which exposes a search made around the wrong
// point.
TEST_F(EffectAreaTest, ActivationFarFromTheOriginGathersExactlyTheCollidersAroundItsPoint) {
  const Vector3 far(5000, 0, -4000);
  Target* near = MakeTarget("Near", far + Vector3(1, 0, 0));
  Target* home = MakeTarget("Home", Vector3(1, 0, 0));
  DamageOverTimeArea* area = MakeArea(far);
  area->Activate();
  EXPECT_EQ(area->AffectedColliderCount(), 1);
  EXPECT_TRUE(area->Contains(near->GetComponent<engine::Collider>()));
  EXPECT_TRUE(area->IsAffected(near));
  EXPECT_FALSE(area->IsAffected(home));
}

// Two body parts pass their damage to one owner, so the area lists the owner once and neither
// part. Moving one part away removes its collider but leaves the owner listed until the second
// part has gone too.
TEST_F(EffectAreaTest, AnEntityLeavesTheDamageListOnlyWhenItsLastColliderLeaves) {
  engine::SceneObject* npc = rt.world().CreateObject("Npc");
  auto* owner = npc->AddComponent<Target>();
  Ready(owner);
  BodyPartDamageReciever* parts[2];
  for (int i = 0; i < 2; ++i) {
    parts[i] = MakeWalker<BodyPartDamageReciever>("Part", Vector3(i == 0 ? -0.6f : 0.6f, 0, 0));
    parts[i]->RerouteEntity = owner;
  }
  DamageOverTimeArea* area = MakeArea(Vector3(0));
  area->Activate();
  Seconds(0.1f);
  EXPECT_TRUE(area->IsAffected(owner));
  EXPECT_FALSE(area->IsAffected(parts[0]));
  EXPECT_EQ(area->AffectedEntityCount(), 1);

  Teleport(parts[0]->gameObject(), Vector3(20, 0, 0));
  Seconds(0.1f);
  EXPECT_FALSE(area->Contains(parts[0]->GetComponent<engine::Collider>()));
  EXPECT_TRUE(area->IsAffected(owner));

  Teleport(parts[1]->gameObject(), Vector3(-20, 0, 0));
  Seconds(0.1f);
  EXPECT_FALSE(area->IsAffected(owner));
}

// The tic at 1 s finds nobody. The walker enters at 1.1 s, and by 2.1 s only the tic at 2 s has
// passed, so there is exactly one hit: entering deals no damage of its own.
TEST_F(EffectAreaTest, AnEntityWalkingInIsDamagedAtTheNextTic) {
  Target* npc = MakeWalker("Npc", Vector3(10, 0, 0));
  DamageOverTimeArea* area = MakeArea(Vector3(0));
  area->Activate();
  Seconds(1.1f);
  EXPECT_EQ(npc->hits, 0);
  Teleport(npc->gameObject(), Vector3(0.5f, 0, 0));
  Seconds(1.0f);
  EXPECT_TRUE(area->IsAffected(npc));
  EXPECT_EQ(npc->hits, 1);
}

}  // namespace
}  // namespace blast_test
