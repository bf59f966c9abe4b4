/*
 * Builds the scene that blast, area and projectile tests share: an explosion effect whose
 * particles serve as a counter, and helpers that place targets, loose bodies and walls. The box
 * helpers go through Place, which puts an object on the Character layer; bodies and walls are then
 * moved to a layer of their own. The layer masks keep the two roles apart, since walls block a
 * blast but are not among its targets.
 */
#include "tests/combat/BlastFixture.h"

#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

namespace blast_test {

void BlastFixture::SetUp() {
  WeaponsFixture::SetUp();
  engine::SceneObject* o = rt.world().CreateObject("ExplosionSFX");
  // Kept inactive until the emitter child and the effect component are both in place, then
  // switched on complete.
  o->SetActive(false);
  burst = rt.world().CreateObject("Burst", o->transform())->AddComponent<engine::ParticleEmitter>();
  burst->emit = false;
  // Equal minimum and maximum take chance out of the emission, one particle per burst, and the
  // energy keeps old particles alive so that the count only adds up during a test.
  burst->minEmission = burst->maxEmission = 1;
  burst->minEnergy = burst->maxEnergy = 1000;
  fx = o->AddComponent<Game::Character::Extras::ExplosionSFX>();
  o->SetActive(true);
}

// A running total since set-up, not the number of blasts in the last step.
int BlastFixture::Blasts() const { return burst->particleCount(); }
// Reads where the effect object stands now, so before the first blast it is merely the starting
// position.
Vector3 BlastFixture::LastBlastAt() const { return fx->transform()->position(); }

std::uint32_t BlastFixture::TargetLayers() {
  return engine::Layers::GetMask({"Default", "Character", "SmallDynamic", "BigDynamic"});
}

std::uint32_t BlastFixture::WallLayers() { return engine::Layers::GetMask({"Terrain"}); }

Explosion* BlastFixture::MakeExplosion(const Vector3& at, float range, float damage, float force) {
  engine::SceneObject* o = rt.world().CreateObject("Explosion");
  o->transform()->SetPosition(at);
  auto* e = o->AddComponent<Explosion>();
  e->AffectedLayerMask = TargetLayers();
  e->ExplosionBlockerLayerMask = WallLayers();
  e->ExplosionRange = range;
  e->MaxDamage = damage;
  e->MaxForce = force;
  // All multipliers are 1, so the force a test passes in is not scaled by them.
  e->ForceMultipliers = {1, 1, 1, 1, 1, 1, 1};
  return e;
}

engine::SceneObject* BlastFixture::Place(const std::string& name, const Vector3& at, const Vector3& size) {
  engine::SceneObject* o = rt.world().CreateObject(name);
  o->SetLayer(engine::Layers::NameToLayer("Character"));
  o->transform()->SetPosition(at);
  o->AddComponent<engine::BoxCollider>()->size = size;
  return o;
}

// Health is written after Initialization, so the 1000 stands whatever that call has set. A test
// that needs another amount changes it afterwards.
void BlastFixture::Ready(HitEntity* e) {
  e->Initialization(true);
  e->Health.Max = 1000;
  e->Health.Current = 1000;
}

// Moved from Character to BigDynamic, which is also in the target mask, so blasts still reach it.
// Gravity is off, so any motion comes from the test.
engine::Rigidbody* BlastFixture::MakeBody(const std::string& name, const Vector3& at, float mass) {
  engine::SceneObject* o = Place(name, at, Vector3(1));
  o->SetLayer(engine::Layers::NameToLayer("BigDynamic"));
  auto* body = o->AddComponent<engine::Rigidbody>();
  body->mass = mass;
  body->useGravity = false;
  o->AddComponent<RagdollMark>();
  return body;
}

engine::SceneObject* BlastFixture::MakeWall(const Vector3& at, const Vector3& size) {
  engine::SceneObject* o = Place("Wall", at, size);
  o->SetLayer(engine::Layers::NameToLayer("Terrain"));
  return o;
}

}  // namespace blast_test
