/*
 * Launches pooled projectiles, settles what they hit and puts them back. Each Init stores owner
 * and damage, and Launched then arms the inFlight flag and starts the life time. The first contact
 * claims the flag through TakeContact, hurts the entity struck, and onHit sets off the explosion;
 * a flight that outlives its time goes to DeInit without one. Physics moves the ballistic kinds,
 * while the homing kind moves itself in two legs unless it was launched by its simple Init.
 */
#include "combat/Projectile.h"

#include "combat/BodyPartDamageReciever.h"
#include "combat/EffectArea.h"
#include "combat/Explosion.h"
#include "combat/HitEntity.h"
#include "combat/Weapon.h"
#include "core/PoolManager.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"

using engine::Vector3;

namespace Game::Weapons {

ENGINE_REFLECT(Projectile, engine::Behaviour) {
  t.Field("ExplosionPrefab", &Projectile::ExplosionPrefab);
  t.Field("Trail", &Projectile::Trail);
  t.Field("ExplosionRange", &Projectile::ExplosionRange);
  t.Field("ExplosionDamage", &Projectile::ExplosionDamage);
  t.Field("ExplosionForce", &Projectile::ExplosionForce);
  t.Field("ProjectileDamage", &Projectile::ProjectileDamage);
  t.Field("HitDamageType", &Projectile::HitDamageType);
  t.Field("DefenceIgnorance", &Projectile::DefenceIgnorance);
  t.Field("LifeTime", &Projectile::LifeTime);
}

ENGINE_REFLECT(BallisticProjectile, Projectile) {
  t.Field("DetachedTrail", &BallisticProjectile::DetachedTrail);
  t.Field("DetachedTrailLifeTime", &BallisticProjectile::DetachedTrailLifeTime);
}

ENGINE_REFLECT(EffectAreaProjectile, BallisticProjectile) {
  t.Field("AreaEffectPrefab", &EffectAreaProjectile::AreaEffectPrefab);
  t.Field("ReturnToPoolDelay", &EffectAreaProjectile::ReturnToPoolDelay);
}

ENGINE_REFLECT(HomingProjectile, Projectile) {
  t.Field("FirstPoint", &HomingProjectile::FirstPoint);
  t.Field("Speed", &HomingProjectile::Speed);
}

namespace {
const engine::Quaternion NoRotation(1, 0, 0, 0);

// The contact's point and normal; a contact without points (a body that left
// in the same step) counts at the projectile itself.
void ContactOf(const engine::Collision& c, const engine::Transform* self, Vector3& point, Vector3& normal) {
  // Only the first contact point counts, however many the collision has.
  if (c.contactCount() > 0) {
    point = c.contacts[0].point;
    normal = c.contacts[0].normal;
  } else {
    point = self->position();
    // With no contact to ask, the normal is taken to face back along the flight.
    normal = -self->forward();
  }
}

// Looks only at the object struck. Scenery gives null: nobody is hurt directly, but the projectile
// still goes off.
HitEntity* EntityHit(const engine::Collision& c) {
  return c.gameObject ? c.gameObject->GetComponent<HitEntity>() : nullptr;
}

// Run just before a trail returns to its pool, so its next user does not start with old smoke. The
// list is kept between calls to save allocations.
void ClearTrailParticles(engine::SceneObject* trail) {
  static thread_local std::vector<engine::ParticleRendererBase*> found;
  found.clear();
  trail->GetComponentsInChildren(found, true);
  for (engine::ParticleRendererBase* p : found) p->ClearParticles();
}
}  // namespace

// ---------------------------------------------------------------- the base

void Projectile::Launched() {
  inFlight = true;
  launchTime = engine::Time::time();
}

// True once per launch. Several collisions can arrive in one physics step, and only the first may
// deal damage and explode; before a launch and after the flight has ended the answer is false.
bool Projectile::TakeContact() {
  if (!inFlight) return false;
  inFlight = false;
  return true;
}

void Projectile::FixedUpdate() {
  if (inFlight && engine::Time::time() - launchTime >= LifeTime) {
    // Cleared before DeInit, so a contact arriving later does nothing. This path skips onHit,
    // hence no blast.
    inFlight = false;
    DeInit();
  }
}

// Null means the reason has been logged; callers then skip the blast but still retire the
// projectile.
Game::Effects::Explosion* Projectile::TakeExplosion() const {
  engine::SceneObject* prefab = ExplosionPrefab.Get();
  if (!prefab) {
    engine::log::Error("Projectile {}: no ExplosionPrefab", gameObject()->name);
    return nullptr;
  }
  engine::SceneObject* o = PoolManager::Instance()->GetFromPool(prefab, transform()->position(), NoRotation);
  auto* explosion = o ? o->GetComponent<Game::Effects::Explosion>() : nullptr;
  if (!explosion) {
    engine::log::Error("Projectile {}: the template {} has no Explosion", gameObject()->name, prefab->name);
    PoolManager::Instance()->ReturnToPool(o);
  }
  return explosion;
}

void Projectile::ShowTrail(bool on) {
  if (engine::SceneObject* trail = Trail.Get()) trail->SetActive(on);
}

// Also forgets the owner, so whoever needs it for damage or a blast must use it before this call.
// If the pool does not take the object, it is switched off instead, so that it does not stay
// visible in the scene.
void Projectile::BackToPool() {
  inFlight = false;
  currentOwner = nullptr;
  if (!PoolManager::Instance()->ReturnToPool(gameObject())) gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- ballistic

void BallisticProjectile::Init(HitEntity* owner, float explosionMaxDamage, float projectileDamage,
                               DamageType damageType, float damageReduction) {
  currentOwner = owner;
  HitDamageType = damageType;
  DefenceIgnorance = damageReduction;
  // KeepTemplateValue leaves the field as it stands; any other value overwrites it.
  if (explosionMaxDamage != KeepTemplateValue) ExplosionDamage = explosionMaxDamage;
  if (projectileDamage != KeepTemplateValue) ProjectileDamage = projectileDamage;
  // Worked out afresh from the plain fields at each launch, so the hero's multipliers do not build
  // up in a reused projectile: 100 damage at 1.5 gives 150 every time, not 225 on the second
  // launch.
  finalExplosionDamage = ExplosionDamage;
  finalExplosionForce = ExplosionForce;
  if (PlayerCharacter* hero = Weapon::HeroOf(owner)) {
    finalExplosionDamage *= hero->Stats().GetPlayerStat(StatsList::ExplosionDamageMult);
    finalExplosionForce *= hero->Stats().GetPlayerStat(StatsList::ExplosionForceMult);
  }
  if (!rigidBody) rigidBody = GetComponent<engine::Rigidbody>();
  ShowTrail(true);
  if (DetachedTrail) StartDetachedTrail();
  Launched();
}

// The detached trail is a pooled object of its own, which rides on the projectile during the
// flight. The hook on the projectile's return lets it go however the flight ends, by contact or by
// time.
void BallisticProjectile::StartDetachedTrail() {
  PoolManager* pool = PoolManager::Instance();
  engine::SceneObject* trail = pool->GetFromPool(DetachedTrail.Get(), transform()->position(), transform()->rotation());
  if (!trail) return;
  trail->transform()->SetParent(transform());
  trail->transform()->SetLocalPosition(Vector3(0));
  trail->transform()->SetLocalRotation(NoRotation);
  // A trail may be built on either kind of particle component, so both are tried.
  if (auto* emitter = trail->GetComponent<engine::ParticleEmitter>()) emitter->emit = true;
  if (auto* system = trail->GetComponent<engine::ParticleSystem>()) system->Play();
  detachedTrail = trail;
  pool->AddBeforeReturnEvent(gameObject(), {this, &BallisticProjectile::DetachTrail});
}

// The smoke stays in the air where the projectile ended.
void BallisticProjectile::DetachTrail(engine::SceneObject*) {
  engine::SceneObject* trail = detachedTrail.Get();
  // Forgotten first, so a second call finds nothing to detach.
  detachedTrail = nullptr;
  if (!trail) return;
  // Must leave its parent before the projectile is parked, or it would go along with it.
  trail->transform()->SetParent(nullptr);
  // Only new smoke stops; what is in the air has DetachedTrailLifeTime to fade before the trail
  // goes back.
  if (auto* emitter = trail->GetComponent<engine::ParticleEmitter>()) emitter->emit = false;
  if (auto* system = trail->GetComponent<engine::ParticleSystem>()) system->Stop();
  PoolManager* pool = PoolManager::Instance();
  pool->AddBeforeReturnEvent(trail, &ClearTrailParticles);
  pool->ReturnToPoolWithDelay(trail, DetachedTrailLifeTime);
}

// The result says whether this contact was the one that counts, not whether anyone was hurt: a
// wall gives true, a second contact false.
bool BallisticProjectile::ContactDamage(const engine::Collision& collision) {
  if (!TakeContact()) return false;
  if (HitEntity* victim = EntityHit(collision)) {
    Vector3 point, normal;
    ContactOf(collision, transform(), point, normal);
    victim->OnHit(HitDamageType, currentOwner.Get(), ProjectileDamage, point, normal, DefenceIgnorance);
  }
  return true;
}

void BallisticProjectile::OnCollisionEnter(const engine::Collision& collision) {
  if (ContactDamage(collision)) onHit();
}

void BallisticProjectile::onHit() {
  // The blast comes before DeInit, which clears the owner it is credited to.
  if (Game::Effects::Explosion* explosion = TakeExplosion())
    explosion->Init(currentOwner.Get(), finalExplosionDamage, ExplosionRange, finalExplosionForce);
  DeInit();
}

void BallisticProjectile::DeInit() {
  ShowTrail(false);
  if (engine::Rigidbody* body = rigidBody.Get()) {
    // A reused body would otherwise start its next flight with the old speed and spin.
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
  }
  BackToPool();
}

// ---------------------------------------------------------------- effect area

void EffectAreaProjectile::OnCollisionEnter(const engine::Collision& collision) {
  if (ContactDamage(collision)) onHit();
}

void EffectAreaProjectile::onHit() {
  // The area's blast uses the template's damage and the explosion's own force:
  // the fire is the weapon's strength, not the hero's blast upgrades.
  if (Game::Effects::Explosion* explosion = TakeExplosion())
    explosion->Init(currentOwner.Get(), ExplosionDamage, ExplosionRange);
  if (engine::SceneObject* prefab = AreaEffectPrefab.Get()) {
    // Upright at the impact point, so a fire burns up from the ground whatever it struck.
    engine::SceneObject* area = PoolManager::Instance()->GetFromPool(prefab, transform()->position(), NoRotation);
    // Kept so that DeInit can schedule the area's return.
    effectArea = area;
    effectAreaScript = area ? area->GetComponent<EffectArea>() : nullptr;
    if (EffectArea* script = effectAreaScript.Get())
      script->Activate(currentOwner.Get());
    else
      engine::log::Error("EffectAreaProjectile {}: the template {} has no EffectArea", gameObject()->name,
                         prefab->name);
  }
  DeInit();
}

// The area outlives the projectile. With an EffectDuration of 6 and a ReturnToPoolDelay of 2 it
// goes back after 8 s; without a script only the delay counts. A flight that ended by time has no
// area, and nothing is scheduled.
void EffectAreaProjectile::DeInit() {
  if (engine::SceneObject* area = effectArea.Get()) {
    const float duration = effectAreaScript ? effectAreaScript->EffectDuration : 0;
    PoolManager::Instance()->ReturnToPoolWithDelay(area, duration + ReturnToPoolDelay);
  }
  // Dropped before the projectile is parked, so its next flight cannot return this area again.
  effectArea = nullptr;
  effectAreaScript = nullptr;
  BallisticProjectile::DeInit();
}

// ---------------------------------------------------------------- homing

void HomingProjectile::Awake() {
  rigidbody = GetComponent<engine::Rigidbody>();
  sphereCollider = GetComponent<engine::SphereCollider>();
  // Read before any homing flight switches gravity off, so that later launches and DeInit can
  // restore it.
  if (engine::Rigidbody* body = rigidbody.Get()) templateGravity = body->useGravity;
}

// The simple launch: gravity stays as the template has it, and isSimple keeps FixedUpdate from
// steering. The collider starts off and comes on once SafeDistance is covered, so nothing close to
// the launch point is struck.
void HomingProjectile::Init(HitEntity* owner, float, float projectileDamage, DamageType damageType,
                            float damageReduction) {
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (!sphereCollider) sphereCollider = GetComponent<engine::SphereCollider>();
  ShowTrail(true);
  startPosition = transform()->position();
  currentOwner = owner;
  HitDamageType = damageType;
  DefenceIgnorance = damageReduction;
  ProjectileDamage = projectileDamage;
  currentTargetPos = startPosition + FirstPoint;
  isSimple = havePosition = homingToFirstPos = true;
  homingToTarget = haveTarget = false;
  homingStep = 0;
  if (engine::Rigidbody* body = rigidbody.Get()) body->useGravity = templateGravity;
  if (engine::SphereCollider* sphere = sphereCollider.Get()) sphere->SetEnabled(false);
  Launched();
}

// The common part of both homing launches. It leaves haveTarget and havePosition false, and the
// calling Init must set one of them, or the missile has nowhere to go after its first leg.
void HomingProjectile::HomingSetUp(HitEntity* owner, float explosionMaxDamage, float projectileDamage,
                                   DamageType damageType, float damageReduction) {
  currentOwner = owner;
  HitDamageType = damageType;
  DefenceIgnorance = damageReduction;
  if (explosionMaxDamage != KeepTemplateValue) ExplosionDamage = explosionMaxDamage;
  if (projectileDamage != KeepTemplateValue) ProjectileDamage = projectileDamage;
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (!sphereCollider) sphereCollider = GetComponent<engine::SphereCollider>();
  ShowTrail(true);
  const engine::Transform* t = transform();
  startPosition = t->position();
  // FirstPoint is measured along the missile's own axes: (0, 2, 5) lies 2 above and 5 ahead of it,
  // whichever way it faces.
  currentTargetPos = startPosition + t->right() * FirstPoint.x + t->up() * FirstPoint.y + t->forward() * FirstPoint.z;
  homingStep = 0;
  homingToFirstPos = true;
  homingToTarget = haveTarget = havePosition = isSimple = false;
  // The missile moves itself along its legs; gravity and old velocity would fight it.
  if (engine::Rigidbody* body = rigidbody.Get()) {
    body->useGravity = false;
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
  }
  // Off for the whole first leg; Homing switches it on at the first point.
  if (engine::SphereCollider* sphere = sphereCollider.Get()) sphere->SetEnabled(false);
  Launched();
}

void HomingProjectile::Init(const Vector3& targetPosition, HitEntity* owner, float explosionMaxDamage,
                            float projectileDamage, DamageType damageType, float damageReduction) {
  HomingSetUp(owner, explosionMaxDamage, projectileDamage, damageType, damageReduction);
  endPosition = targetPosition;
  havePosition = true;
}

void HomingProjectile::Init(HitEntity* target, HitEntity* owner, float explosionMaxDamage, float projectileDamage,
                            DamageType damageType, float damageReduction) {
  HomingSetUp(owner, explosionMaxDamage, projectileDamage, damageType, damageReduction);
  currentTarget = BodyPartDamageReciever::Resolve(target);
  // The result of Resolve is tested, not the argument, so a null target ends up in the branch
  // below.
  if (HitEntity* t = currentTarget.Get()) {
    endPosition = t->transform()->position() + t->NPCShootVectorOffset();
    haveTarget = true;
    // A pooled target can come back as a new entity at the same address. The hook drops it as it
    // returns, so the missile does not chase the next user of the object.
    PoolManager::Instance()->AddBeforeReturnEvent(t->gameObject(), {this, &HomingProjectile::LoseTarget});
  } else {
    // Nothing to chase: fly to where the launcher was looking.
    endPosition = currentTargetPos;
    havePosition = true;
  }
}

void HomingProjectile::FixedUpdate() {
  Projectile::FixedUpdate();
  // The base call may just have ended the flight; going on would move a projectile that is already
  // parked.
  if (!inFlight) return;
  if (isSimple) {
    engine::SphereCollider* sphere = sphereCollider.Get();
    if (sphere && !sphere->enabled() && engine::math::Distance(transform()->position(), startPosition) >= SafeDistance)
      sphere->SetEnabled(true);
    return;
  }
  Homing();
}

// Not dead is not enough: a target that is switched off, itself or through a parent, no longer
// counts either.
bool HomingProjectile::TargetUsable() const {
  const HitEntity* t = currentTarget.Get();
  return t && t->gameObject()->activeInHierarchy() && t->isActiveAndEnabled() && !t->IsDead();
}

void HomingProjectile::LoseTarget(engine::SceneObject* target) {
  const HitEntity* t = currentTarget.Get();
  // A hook set for an earlier target can still fire, so only the object now being chased counts.
  // endPosition keeps the last point seen, and havePosition sends the missile there.
  if (!haveTarget || !t || t->gameObject() != target) return;
  haveTarget = false;
  currentTarget = nullptr;
  havePosition = true;
}

// Places the missile on the straight line from the start of the leg to aim, by the distance
// covered so far. At Speed 10 and steps of 0.02 s each step adds 0.2, so 50 steps make 10, which
// is halfway to an aim 20 away. If the aim moves, the same distance is laid along the new line. An
// aim at the very start would divide by zero and is taken directly.
void HomingProjectile::StepTowards(const Vector3& aim) {
  homingStep += engine::Time::deltaTime() * Speed;
  const float length = engine::math::Distance(startPosition, aim);
  const Vector3 p = length > 0 ? engine::math::Lerp(startPosition, aim, homingStep / length) : aim;
  transform()->SetPosition(p);
  // Body and transform are set together, so that physics does not go on from the old place.
  if (engine::Rigidbody* body = rigidbody.Get()) body->SetPosition(p);
}

void HomingProjectile::Homing() {
  engine::Transform* t = transform();
  if (homingToFirstPos) {
    StepTowards(currentTargetPos);
    t->LookAt(currentTargetPos);
    if (engine::math::Distance(t->position(), currentTargetPos) <= FirstPointReach) {
      homingToFirstPos = false;
      homingToTarget = true;
      // The second leg is measured from here. Both the start and the distance must be reset, or
      // the missile would jump ahead by the length of the first leg.
      startPosition = t->position();
      homingStep = 0;
      if (engine::SphereCollider* sphere = sphereCollider.Get()) sphere->SetEnabled(true);
    }
    return;
  }
  if (!homingToTarget) return;
  if (haveTarget) {
    // A target that died, was switched off or went back to its pool is no
    // longer the one aimed at: the missile keeps to the last point it saw.
    if (!TargetUsable()) {
      // The same change as in LoseTarget. Control then falls through to the havePosition branch,
      // so the missile loses no step.
      haveTarget = false;
      currentTarget = nullptr;
      havePosition = true;
    } else {
      HitEntity* target = currentTarget.Get();
      // Refreshed in every step, so it holds the last point seen when the target is lost.
      endPosition = target->transform()->position() + target->NPCShootVectorOffset();
      StepTowards(endPosition);
      t->LookAt(target->transform()->position());
      return;
    }
  }
  if (havePosition) {
    t->LookAt(endPosition);
    StepTowards(endPosition);
    // Arriving does not set off the blast. Steering stops, and a contact or the end of LifeTime
    // finishes the flight.
    if (engine::math::Distance(t->position(), endPosition) <= EndPositionReach) havePosition = false;
  }
}

void HomingProjectile::OnCollisionEnter(const engine::Collision& collision) {
  if (!TakeContact()) return;
  if (HitEntity* victim = EntityHit(collision)) {
    Vector3 point, normal;
    ContactOf(collision, transform(), point, normal);
    victim->OnHit(DamageType::Explosion, currentOwner.Get(), ProjectileDamage, point, normal, 0);
  }
  onHit();
}

// Uses the plain ExplosionDamage and passes no force: unlike the ballistic blast, this one takes
// no hero multipliers.
void HomingProjectile::onHit() {
  if (Game::Effects::Explosion* explosion = TakeExplosion())
    explosion->Init(currentOwner.Get(), ExplosionDamage, ExplosionRange);
  DeInit();
}

void HomingProjectile::DeInit() {
  ShowTrail(false);
  if (engine::Rigidbody* body = rigidbody.Get()) {
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
    // Parked as it was made: a homing flight switched gravity off for itself alone.
    body->useGravity = templateGravity;
  }
  if (engine::SphereCollider* sphere = sphereCollider.Get()) sphere->SetEnabled(false);
  BackToPool();
  // With haveTarget false, a return hook still waiting on the old target does nothing when it
  // fires.
  homingToFirstPos = homingToTarget = haveTarget = havePosition = isSimple = false;
  currentTarget = nullptr;
}

}  // namespace Game::Weapons
