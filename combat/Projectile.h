#pragma once
// Pooled physical projectiles fired by the launchers. A projectile acts on its
// first contact only, and every projectile has a lifetime: when it runs out the
// projectile goes back to its pool without a blast, so one stopped in mid-air or
// lost in the sky never keeps its pool from refilling.
#include "combat/DamageType.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Rigidbody;
class SceneObject;
class SphereCollider;
struct Collision;
}  // namespace engine
class HitEntity;
class EffectArea;
namespace Game::Effects {
class Explosion;
}

namespace Game::Weapons {

class Projectile : public engine::Behaviour {
 public:
  // A damage argument of this value keeps the template's own damage.
  static constexpr float KeepTemplateValue = -1;

  // Fields, in data order.
  engine::Ref<engine::SceneObject> ExplosionPrefab;
  engine::Ref<engine::SceneObject> Trail;
  float ExplosionRange = 5;
  float ExplosionDamage = 100;
  float ExplosionForce = 1000;
  float ProjectileDamage = 0;
  DamageType HitDamageType = DamageType::Explosion;
  float DefenceIgnorance = 0;
  float LifeTime = 10;  // seconds in flight before it is taken back unexploded

  virtual void onHit() = 0;
  void Init(HitEntity* owner) { Init(owner, 0, KeepTemplateValue, DamageType::Explosion, 0); }
  virtual void Init(HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
                    float damageReduction) = 0;
  virtual void DeInit() = 0;

  void FixedUpdate() override;

  // Whether it is in flight: launched and not yet spent by a contact, its lifetime or a return.
  bool InFlight() const { return inFlight; }
  HitEntity* CurrentOwner() const { return currentOwner.Get(); }

 protected:
  // Marks the launch; every Init calls it.
  void Launched();
  // Spends the projectile at its first contact: false for any later one.
  bool TakeContact();
  // The template's explosion at the projectile's position, or null (logged) when it has none.
  Game::Effects::Explosion* TakeExplosion() const;
  void ShowTrail(bool on);
  void BackToPool();

  engine::Ref<HitEntity> currentOwner;
  bool inFlight = false;
  double launchTime = 0;
};

class BallisticProjectile : public Projectile {
 public:
  engine::Ref<engine::SceneObject> DetachedTrail;
  float DetachedTrailLifeTime = 3;

  using Projectile::Init;
  void Init(HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
            float damageReduction) override;
  void onHit() override;
  void DeInit() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  float FinalExplosionDamage() const { return finalExplosionDamage; }
  float FinalExplosionForce() const { return finalExplosionForce; }

 protected:
  // The contact damage to whatever was hit; false when the contact is not the first.
  bool ContactDamage(const engine::Collision& collision);

  engine::Ref<engine::Rigidbody> rigidBody;
  float finalExplosionDamage = 0;
  float finalExplosionForce = 0;

 private:
  void StartDetachedTrail();
  void DetachTrail(engine::SceneObject* self);
  engine::Ref<engine::SceneObject> detachedTrail;
};

class EffectAreaProjectile : public BallisticProjectile {
 public:
  engine::Ref<engine::SceneObject> AreaEffectPrefab;
  float ReturnToPoolDelay = 5;

  void onHit() override;
  void DeInit() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Ref<engine::SceneObject> effectArea;
  engine::Ref<::EffectArea> effectAreaScript;
};

class HomingProjectile : public Projectile {
 public:
  // Within these distances a leg counts as done.
  static constexpr float FirstPointReach = 0.1f;
  static constexpr float EndPositionReach = 0.01f;
  // A straight shot cannot hit anything nearer to the muzzle than this.
  static constexpr float SafeDistance = 1.2f;

  engine::Vector3 FirstPoint{0, 2, 2};
  float Speed = 10;

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // The straight form: flies by the launcher's impulse alone.
  using Projectile::Init;
  void Init(HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
            float damageReduction) override;
  // The homing forms: to a point, or after an entity.
  void Init(const engine::Vector3& targetPosition, HitEntity* owner, float explosionMaxDamage, float projectileDamage,
            DamageType damageType, float damageReduction);
  void Init(HitEntity* target, HitEntity* owner, float explosionMaxDamage, float projectileDamage,
            DamageType damageType, float damageReduction);
  void onHit() override;
  void DeInit() override;

  bool HomingToFirstPos() const { return homingToFirstPos; }
  bool HomingToTarget() const { return homingToTarget; }
  bool HaveTarget() const { return haveTarget; }
  bool HavePosition() const { return havePosition; }
  const engine::Vector3& EndPosition() const { return endPosition; }
  engine::SphereCollider* Sphere() const { return sphereCollider.Get(); }

 private:
  void HomingSetUp(HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
                   float damageReduction);
  void Homing();
  // Moves along the current leg towards `aim`; true once the leg's end is reached.
  void StepTowards(const engine::Vector3& aim);
  bool TargetUsable() const;
  // The target went back to its pool: whatever is taken from there next is somebody else.
  void LoseTarget(engine::SceneObject* target);

  float homingStep = 0;
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Vector3 currentTargetPos{0, 0, 0};
  engine::Vector3 endPosition{0, 0, 0};
  engine::Vector3 startPosition{0, 0, 0};
  engine::Ref<HitEntity> currentTarget;
  bool homingToFirstPos = false, homingToTarget = false, haveTarget = false, havePosition = false, isSimple = false;
  engine::Ref<engine::SphereCollider> sphereCollider;
  bool templateGravity = true;
};

}  // namespace Game::Weapons

using Game::Weapons::BallisticProjectile;
using Game::Weapons::EffectAreaProjectile;
using Game::Weapons::HomingProjectile;
