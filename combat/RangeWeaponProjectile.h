#pragma once
// A ranged weapon that fires pooled projectiles instead of rays: rocket and
// grenade launchers, cannons and missile pods. It keeps the gun's cartridge,
// reload, cooldown and shot alarm; the projectile does the damage.
#include "combat/RangedWeapon.h"

namespace engine {
class Rigidbody;
}

namespace Game::Weapons {

class Projectile;

class RangeWeaponProjectile : public RangedWeapon {
 public:
  // An aimed shot at something nearer than this hits at once, without a projectile.
  static constexpr float MinDistanceForShoot = 1;
  // Where an aimed shot that hits nothing is heading, along the shot from the camera.
  static constexpr float FreeShotDistance = 100;

  engine::Ref<engine::SceneObject> Projectile;
  float ProjectileSpeedRate = 50;
  float CurveRate = 0;
  engine::Ref<engine::Rigidbody> BaseRigidbody;  // the carrying vehicle's body

  using RangedWeapon::Attack;
  void Attack(HitEntity* owner) override;
  void Attack(HitEntity* owner, const engine::Vector3& direction) override;
  void HomingAttack(HitEntity* owner, const engine::Vector3& targetPosition);
  void HomingAttack(HitEntity* owner, HitEntity* target);

 private:
  engine::Vector3 InheritedVelocity() const;
  Game::Weapons::Projectile* TakeProjectile();
  void Launch(HitEntity* owner, Game::Weapons::Projectile* projectile, const engine::Vector3& aim);
  void PointBlank(HitEntity* owner, HitEntity* victim, const engine::Vector3& at, const engine::Vector3& direction);
  void ShotAlarm(HitEntity* owner, HitEntity* victim);
};

}  // namespace Game::Weapons

using Game::Weapons::RangeWeaponProjectile;
