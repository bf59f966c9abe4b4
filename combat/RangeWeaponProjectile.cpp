/*
 * Turns each kind of attack into a pooled projectile placed at the muzzle. Every attack starts
 * with PrepareAttack and stops if that refuses. TakeProjectile then supplies the projectile, and
 * Launch pushes and initialises it, or a homing projectile is given its target instead. The
 * camera-aimed attack first finds what the shot would hit, and replaces the projectile with an
 * immediate hit when that is too close. ShotAlarm follows at the end.
 */
#include "combat/RangeWeaponProjectile.h"

#include "combat/Explosion.h"
#include "combat/HitEntity.h"
#include "combat/HitEntityRegistry.h"
#include "combat/Projectile.h"
#include "core/PoolManager.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"

using engine::Vector3;

namespace Game::Weapons {

ENGINE_REFLECT(RangeWeaponProjectile, RangedWeapon) {
  t.Field("Projectile", &RangeWeaponProjectile::Projectile);
  t.Field("ProjectileSpeedRate", &RangeWeaponProjectile::ProjectileSpeedRate);
  t.Field("CurveRate", &RangeWeaponProjectile::CurveRate);
  t.Field("BaseRigidbody", &RangeWeaponProjectile::BaseRigidbody);
}

namespace {
const Vector3 Up(0, 1, 0);
}

Vector3 RangeWeaponProjectile::InheritedVelocity() const {
  const engine::Rigidbody* base = BaseRigidbody.Get();
  return base ? base->velocity() : Vector3(0);
}

// Returns null after logging when nothing can be fired, and callers then skip the launch. The
// class's own Projectile field hides the type of that name, hence the full spelling here.
Game::Weapons::Projectile* RangeWeaponProjectile::TakeProjectile() {
  engine::SceneObject* prefab = Projectile.Get();
  engine::Transform* muzzle = MuzzleTransform();
  if (!prefab || !muzzle) {
    engine::log::Error("{}: a launcher needs its Projectile template and a muzzle", gameObject()->name);
    return nullptr;
  }
  engine::SceneObject* o = PoolManager::Instance()->GetFromPool(prefab, muzzle->position(), muzzle->rotation());
  auto* projectile = o ? o->GetComponent<Game::Weapons::Projectile>() : nullptr;
  if (!projectile) {
    engine::log::Error("{}: the template {} has no projectile", gameObject()->name, prefab->name);
    // An object without the component is of no use as a shot, so it goes back at once instead of
    // staying out of the pool.
    PoolManager::Instance()->ReturnToPool(o);
  }
  return projectile;
}

// Only the direction of aim counts, not its length. The upward part is added after normalising, so
// it also raises the speed: aim (0, 0, 20) with CurveRate 0.2 and rate 50 gives (0, 10, 50), plus
// the vehicle's velocity. VelocityChange makes this independent of the projectile's mass.
void RangeWeaponProjectile::Launch(HitEntity* owner, Game::Weapons::Projectile* projectile, const Vector3& aim) {
  if (auto* body = projectile->GetComponent<engine::Rigidbody>())
    body->AddForce((engine::math::Normalize(aim) + Up * CurveRate) * ProjectileSpeedRate + InheritedVelocity(),
                   engine::ForceMode::VelocityChange);
  // The weapon's Damage becomes the contact damage; the explosion damage is left to the template.
  projectile->Init(owner, Projectile::KeepTemplateValue, Damage, WeaponDamageType, DefenceIgnorence);
}

// Reads its numbers straight from the template, without taking a projectile. A null victim still
// gets the blast at the hit point, if the template has an explosion.
void RangeWeaponProjectile::PointBlank(HitEntity* owner, HitEntity* victim, const Vector3& at,
                                       const Vector3& direction) {
  const auto* shot = Projectile->GetComponent<Game::Weapons::Projectile>();
  if (!shot) return;
  if (victim) victim->OnHit(shot->HitDamageType, owner, shot->ProjectileDamage, at, direction, 0);
  engine::SceneObject* prefab = shot->ExplosionPrefab.Get();
  if (!prefab) return;
  engine::SceneObject* o = PoolManager::Instance()->GetFromPool(prefab, at, engine::Quaternion(1, 0, 0, 0));
  if (auto* explosion = o ? o->GetComponent<Explosion>() : nullptr)
    explosion->Init(owner, shot->ExplosionDamage, shot->ExplosionRange, shot->ExplosionForce);
}

// Only shots by an owner that HeroOf recognises raise the alarm, and only with a range above 0.
void RangeWeaponProjectile::ShotAlarm(HitEntity* owner, HitEntity* victim) {
  if (!owner || !HeroOf(owner) || ShootAlarmRange <= 0) return;
  if (HitEntityRegistry* registry = HitEntityRegistry::Installed()) {
    engine::Transform* muzzle = MuzzleTransform();
    registry->OverallAlarm(owner, victim, muzzle ? muzzle->position() : transform()->position(), ShootAlarmRange);
  }
}

void RangeWeaponProjectile::Attack(HitEntity* owner) {
  if (!PrepareAttack()) return;
  ShotAiming* aiming = ShotAiming::Installed();
  if (!aiming || !Projectile) return;
  Vector3 direction;
  const auto& result = aiming->ShootFromCamera(owner, GetScatterVector(), direction, AttackDistance, this, true);
  Vector3 target = result.HitPosition;
  // A miss still needs a point to fly to: from a camera at (0, 2, 0) along (0, 0, 1) it is (0, 2,
  // 100).
  if (!result.TargetObject) {
    const engine::Camera* camera = engine::Camera::main();
    const Vector3 from = camera ? camera->transform()->position() : transform()->position();
    target = from + direction * FreeShotDistance;
  }
  LastHitDirectionVector = direction;
  LastHitPosition = target;
  // The length is that of the aiming ray, not the distance from the muzzle.
  if (result.TargetObject && result.RayLength < MinDistanceForShoot) {
    PointBlank(owner, result.HitEntity, target, direction);
  } else if (Game::Weapons::Projectile* projectile = TakeProjectile()) {
    // Not null here, as TakeProjectile gives no projectile without a muzzle.
    const engine::Transform* muzzle = MuzzleTransform();
    Vector3 aim = target - muzzle->position();
    // The camera can see something that lies behind the muzzle. With the muzzle at z = 2 facing +z
    // and a target at z = 1.5, aim points backwards, so the shot follows the camera's direction
    // instead.
    if (engine::math::Dot(aim, muzzle->forward()) < 0) aim = direction;
    Launch(owner, projectile, aim);
  }
  AfterAttackEvent();
  ShotAlarm(owner, nullptr);
}

void RangeWeaponProjectile::Attack(HitEntity* owner, const Vector3& direction) {
  if (!PrepareAttack()) return;
  if (Game::Weapons::Projectile* projectile = TakeProjectile()) Launch(owner, projectile, direction);
  LastHitDirectionVector = engine::math::Normalize(direction);
  ShotAlarm(owner, nullptr);
}

void RangeWeaponProjectile::HomingAttack(HitEntity* owner, const Vector3& targetPosition) {
  if (!PrepareAttack()) return;
  if (Game::Weapons::Projectile* projectile = TakeProjectile()) {
    // A homing projectile steers itself and gets no push; any other kind is launched straight at
    // the point, measured from its place at the muzzle.
    if (auto* homing = dynamic_cast<HomingProjectile*>(projectile))
      homing->Init(targetPosition, owner, Projectile::KeepTemplateValue, Damage, WeaponDamageType, DefenceIgnorence);
    else
      Launch(owner, projectile, targetPosition - projectile->transform()->position());
  }
  ShotAlarm(owner, nullptr);
}

// Unlike the other attacks, this one names its target to the alarm. A projectile that cannot home
// flies to where the target stood when fired.
void RangeWeaponProjectile::HomingAttack(HitEntity* owner, HitEntity* target) {
  if (!PrepareAttack()) return;
  if (!target || target == owner) return;
  if (Game::Weapons::Projectile* projectile = TakeProjectile()) {
    if (auto* homing = dynamic_cast<HomingProjectile*>(projectile))
      homing->Init(target, owner, Projectile::KeepTemplateValue, Damage, WeaponDamageType, DefenceIgnorence);
    else
      Launch(owner, projectile, target->transform()->position() - projectile->transform()->position());
  }
  ShotAlarm(owner, target);
}

}  // namespace Game::Weapons
