#pragma once
// The hit-scan gun: a ray per shot (several for a shotgun), a cartridge
// refilled from a reserve during a timed reload, random scatter, a guard
// against shooting friends, and a shot alarm for the hero's shots.
#include <functional>

#include "combat/AimedWeapon.h"
#include "core/Multicast.h"
#include "combat/ShotAiming.h"
#include "combat/ShotSFXType.h"
#include "combat/Weapon.h"
#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"

namespace engine {
class Transform;
}
class JointAmmoContainer;

class RangedWeapon : public Weapon, public AimedWeapon {
 public:
  static constexpr const char* MuzzleName = "Muzzle";
  // Rays of a shotgun are bounded so a shot allocates nothing.
  static constexpr int MaxRaysPerShot = 32;

  // Fields, in data order.
  ::RangedWeaponType RangedWeaponType = ::RangedWeaponType::None;
  bool BigGun = false;
  ShotSFXType ShotSfx = ShotSFXType::Gun;
  engine::Ref<engine::SceneObject> Tracer;
  engine::AudioClipRef RechargeSound;
  int ShotgunBulletsCount = 8;
  float RechargeDelay = 1;
  float ScatterAngle = 0;
  float FireKickPower = 0;
  bool IsFiniteAmmo = true;
  float ShootAlarmRange = 10;
  float RangedFireDistanceNPC = 15;
  engine::Ref<engine::SceneObject> Muzzle;  // unset: the child named "Muzzle"
  bool IgnoreMuzzleDirection = false;
  bool IsRecharging = false;
  engine::Ref<JointAmmoContainer> AmmoContainer;
  int AmmoCartridgeCapacity = 1;
  int AmmoOutOfCartridgeCount = 0;
  int ammoInCartridgeCount = 0;
  float EnergyCost = 0;

  engine::Vector3 LastHitDirectionVector{0, 0, 0};
  engine::Vector3 LastHitPosition{0, 0, 0};
  float LastGetStateTime = 0;

  AttackEvent AmmoChangedEvent;
  AttackEvent RechargeStartedEvent;
  AttackEvent RechargeSuccessfullEvent;
  Multicast<> AfterAttackEvent;  // beams add themselves

  void Init() override;
  void DeInit() override;
  void Attack(HitEntity* owner) override;
  void Attack(HitEntity* owner, const engine::Vector3& direction) override;
  void Attack(HitEntity* owner, HitEntity* victim) override;

  virtual int AmmoInCartridgeCount() const;
  virtual void SetAmmoInCartridgeCount(int count) { ammoInCartridgeCount = count; }
  virtual int AmmoCount() const;
  virtual std::string AmmoCountText() const;
  virtual ::RangedAttackState GetRangedAttackState();
  virtual void ChangeAmmo(int amount);

  bool IsCartridgeEmpty() const { return AmmoInCartridgeCount() <= 0; }
  // The reserve: the container's count when there is one, else the gun's own.
  int ReserveCount() const;
  bool PrepareAttack();
  void CheckRecharge();
  void RechargeStart();
  void RechargeFinish();
  void Discharge();
  void RechargeCall();
  // Reload progress 0..1; a gun without reload time is always ready.
  float GetRechargeStatus() const;
  engine::Vector3 GetScatterVector();
  void PlayRechargeSound(engine::AudioSource* source) const { PlaySound(source, RechargeSound); }
  void SetScatterCalculateFromMuzzle() {}
  // AimedWeapon: what the aiming and the beams read of the gun.
  engine::Transform* MuzzleTransform() const override;
  float ShotDistance() const override { return AttackDistance; }
  bool IgnoresMuzzleDirection() const override { return IgnoreMuzzleDirection; }
  engine::Vector3 LastShotPosition() const override { return LastHitPosition; }
  engine::Vector3 LastShotDirection() const override { return LastHitDirectionVector; }
  Multicast<>& AfterShotEvent() override { return AfterAttackEvent; }

  static int CharacterLayerMask();

 protected:
  void SetUp() override;
  bool OwnerIsHero() const;
  void RaiseAmmoChanged() {
    if (AmmoChangedEvent) AmmoChangedEvent(this);
  }
  // What follows each ray: the hit, the record of the ray, the beams, the trace and the alarm.
  void ShootRay(HitEntity* owner, const ShotAiming::CastResult& result, const engine::Vector3& direction);
  bool FriendlyInSight();
  bool SavesAmmo() const;
  void SetReserve(int count);

  float rechargeStartTime = 0;
  float maxScatterRadius = 0;

 private:
  engine::Routine Reload();
};
