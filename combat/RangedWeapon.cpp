/*
 * Drives a hit-scan gun from the trigger to the damage. The Attack overloads first pass
 * PrepareAttack, which asks GetRangedAttackState whether a shot is allowed and then spends one
 * round; after that each ray goes through the installed ShotAiming and its result to ShootRay.
 * Rounds sit in a cartridge and in a reserve, which is an AmmoManager container if one is attached
 * and the gun's own count otherwise. A reload moves rounds from reserve to cartridge, and putting
 * the gun away moves them back.
 */
#include "combat/RangedWeapon.h"

#include <cmath>

#include "combat/AmmoManager.h"
#include "combat/HitEntity.h"
#include "combat/HitEntityRegistry.h"
#include "combat/WeaponController.h"
#include "combat/WeaponManager.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/math/Random.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "player/FactionsManager.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"

using engine::Vector3;

ENGINE_REFLECT(RangedWeapon, Weapon) {
  t.Field("RangedWeaponType", &RangedWeapon::RangedWeaponType);
  t.Field("BigGun", &RangedWeapon::BigGun);
  t.Field("ShotSfx", &RangedWeapon::ShotSfx);
  t.Field("Tracer", &RangedWeapon::Tracer);
  t.Field("RechargeSound", &RangedWeapon::RechargeSound);
  t.Field("ShotgunBulletsCount", &RangedWeapon::ShotgunBulletsCount);
  t.Field("RechargeDelay", &RangedWeapon::RechargeDelay);
  t.Field("ScatterAngle", &RangedWeapon::ScatterAngle);
  t.Field("FireKickPower", &RangedWeapon::FireKickPower);
  t.Field("IsFiniteAmmo", &RangedWeapon::IsFiniteAmmo);
  t.Field("ShootAlarmRange", &RangedWeapon::ShootAlarmRange);
  t.Field("RangedFireDistanceNPC", &RangedWeapon::RangedFireDistanceNPC);
  t.Field("Muzzle", &RangedWeapon::Muzzle);
  t.Field("IgnoreMuzzleDirection", &RangedWeapon::IgnoreMuzzleDirection);
  t.Field("IsRecharging", &RangedWeapon::IsRecharging);
  t.Field("AmmoCartridgeCapacity", &RangedWeapon::AmmoCartridgeCapacity);
  t.Field("AmmoOutOfCartridgeCount", &RangedWeapon::AmmoOutOfCartridgeCount);
  t.Field("ammoInCartridgeCount", &RangedWeapon::ammoInCartridgeCount);
  t.Field("EnergyCost", &RangedWeapon::EnergyCost);
  t.Method("RechargeCall", &RangedWeapon::RechargeCall);
}

// ---------------------------------------------------------------- set-up

int RangedWeapon::CharacterLayerMask() {
  // Looked up once, on the first call. Layer 8 would give 256; an unknown layer gives 0, a mask
  // under which the friendly-fire ray hits nothing.
  static const int mask = [] {
    const int layer = engine::Layers::NameToLayer("Character");
    return layer >= 0 ? (1 << layer) : 0;
  }();
  return mask;
}

void RangedWeapon::SetUp() {
  Archetype = WeaponArchetype::Ranged;
  Weapon::SetUp();
  // The tangent turns the angle into a radius at distance 1, so the scatter can be added straight
  // to a unit direction: 5 degrees gives about 0.087.
  maxScatterRadius = std::tan(ScatterAngle * engine::math::Deg2Rad);
  if (DebugLog) engine::log::Info("{}: scatter radius {}", gameObject()->name, maxScatterRadius);
  if (!Muzzle)
    if (engine::Transform* child = transform()->Find(MuzzleName)) Muzzle = child->gameObject();
  if (!Muzzle) engine::log::Error("Can't find Muzzle");
  if (WeaponObjects.empty()) WeaponObjects.emplace_back(gameObject());
}

engine::Transform* RangedWeapon::MuzzleTransform() const {
  engine::SceneObject* m = Muzzle.Get();
  return m ? m->transform() : nullptr;
}

bool RangedWeapon::OwnerIsHero() const { return HeroOf(WeaponOwner()) != nullptr; }

void RangedWeapon::Init() {
  Weapon::Init();
  // Attached before the refill below, because RechargeFinish draws on whatever ReserveCount sees.
  if (OwnerIsHero())
    if (AmmoManager* ammo = AmmoManager::Instance()) AmmoContainer = ammo->GetContainer(AmmoType);
  // Taking a gun in hand reloads it at once.
  if (IsCartridgeEmpty()) RechargeFinish();
}

void RangedWeapon::DeInit() {
  AmmoChangedEvent = nullptr;
  RechargeStartedEvent = nullptr;
  // Stopped before Discharge, or a reload still waiting would later call RechargeFinish and load a
  // gun that has been put away.
  engine::StopAllRoutines(this);
  Discharge();
}

// ---------------------------------------------------------------- ammunition

int RangedWeapon::AmmoInCartridgeCount() const {
  // When the hero pays with stamina the count is worked out, not stored: stamina 25 at a cost of
  // 10 gives 2, as the cast drops the fraction. Other owners fall through to the stored count,
  // even with EnergyCost set.
  if (EnergyCost > 0)
    if (PlayerCharacter* hero = HeroOf(WeaponOwner()))
      return static_cast<int>(hero->Stats().stamina.Current / EnergyCost);
  return ammoInCartridgeCount;
}

int RangedWeapon::ReserveCount() const {
  if (const JointAmmoContainer* c = AmmoContainer.Get()) return c->AmmoCount();
  return AmmoOutOfCartridgeCount;
}

void RangedWeapon::SetReserve(int count) {
  if (JointAmmoContainer* c = AmmoContainer.Get())
    c->SetAmmoCount(count);
  else
    AmmoOutOfCartridgeCount = count;
}

int RangedWeapon::AmmoCount() const { return ReserveCount() + AmmoInCartridgeCount(); }

std::string RangedWeapon::AmmoCountText() const {
  if (!IsFiniteAmmo) return std::to_string(AmmoInCartridgeCount());
  return std::to_string(AmmoInCartridgeCount()) + " / " + std::to_string(ReserveCount());
}

bool RangedWeapon::SavesAmmo() const { return AmmoContainer && EnergyCost == 0 && OwnerIsHero(); }

void RangedWeapon::ChangeAmmo(int amount) {
  // The sign picks the store: zero or less takes from the cartridge or the hero's stamina, more
  // than zero goes to the reserve. A stamina shot costs one EnergyCost, which matches the -1 that
  // PrepareAttack passes.
  if (amount <= 0) {
    PlayerCharacter* hero = HeroOf(WeaponOwner());
    if (EnergyCost != 0 && hero)
      hero->Stats().stamina.Change(-EnergyCost);
    else
      ammoInCartridgeCount += amount;
  } else {
    SetReserve(ReserveCount() + amount);
  }
  RaiseAmmoChanged();
}

void RangedWeapon::CheckRecharge() {
  const bool reserveLeft = ReserveCount() > 0 || !IsFiniteAmmo;
  // A half-full cartridge qualifies too. The test reads the stored count, not the stamina-based
  // one from AmmoInCartridgeCount.
  if (!IsRecharging && reserveLeft && ammoInCartridgeCount < AmmoCartridgeCapacity)
    engine::StartRoutine(this, Reload());
  if (!reserveLeft && OwnerIsHero())
    if (WeaponController* hero = WeaponController::Instance())
      if (hero->CheckIsThisWeaponControllerWeapon(this)) engine::log::Info("CheckRecharge");
}

engine::Routine RangedWeapon::Reload() {
  RechargeStart();
  co_await engine::WaitForSeconds(RechargeDelay);
  RechargeFinish();
}

void RangedWeapon::RechargeCall() {
  if (!IsRecharging) engine::StartRoutine(this, Reload());
}

void RangedWeapon::RechargeStart() {
  IsRecharging = true;
  rechargeStartTime = static_cast<float>(engine::Time::time());
  if (RechargeStartedEvent) RechargeStartedEvent(this);
  if (BigGun)
    for (const auto& o : WeaponObjects)
      if (engine::SceneObject* obj = o.Get()) obj->SetActive(true);
}

void RangedWeapon::RechargeFinish() {
  IsRecharging = false;
  if (IsFiniteAmmo) {
    const int room = AmmoCartridgeCapacity - ammoInCartridgeCount;
    // Moves no more than the reserve holds or the cartridge can take. With capacity 30, 10 loaded
    // and 15 in reserve, room is 20 and moved is 15, leaving 25 and 0. An overfull cartridge gives
    // a negative room, raised to 0 because std::clamp needs an upper bound not below the lower.
    const int moved = std::clamp(ReserveCount(), 0, room > 0 ? room : 0);
    ammoInCartridgeCount += moved;
    SetReserve(ReserveCount() - moved);
  } else {
    ammoInCartridgeCount = AmmoCartridgeCapacity;
  }
  RaiseAmmoChanged();
  if (RechargeSuccessfullEvent) RechargeSuccessfullEvent(this);
  if (SavesAmmo()) AmmoContainer->SaveAmmo();
}

void RangedWeapon::Discharge() {
  // A stamina-paid cartridge is only a view of the stamina: nothing to give back.
  const bool energyPaid = EnergyCost > 0 && OwnerIsHero();
  if (IsFiniteAmmo && !energyPaid && ammoInCartridgeCount > 0) {
    // Unspent rounds go back before the cartridge is zeroed, so putting the gun away does not lose
    // them.
    SetReserve(ReserveCount() + ammoInCartridgeCount);
    if (SavesAmmo()) AmmoContainer->SaveAmmo();
  }
  // The empty cartridge is what makes the next Init refill the gun.
  ammoInCartridgeCount = 0;
}

float RangedWeapon::GetRechargeStatus() const {
  if (RechargeDelay <= 0) return 1;
  return (static_cast<float>(engine::Time::time()) - rechargeStartTime) / RechargeDelay;
}

// ---------------------------------------------------------------- shooting

bool RangedWeapon::FriendlyInSight() {
  HitEntity* owner = WeaponOwner();
  if (!owner) return false;
  Vector3 origin, direction;
  // The hero is judged along the crosshair's ray, others along their facing from the muzzle.
  // Without an aiming or a camera ray there is nothing to test, and the shot is not held back.
  if (OwnerIsHero()) {
    ShotAiming* aiming = ShotAiming::Installed();
    engine::Ray ray;
    if (!aiming || !aiming->CrosshairRay(ray)) return false;
    origin = ray.origin;
    direction = ray.direction;
  } else {
    origin = Muzzle ? MuzzleTransform()->position() : transform()->position();
    direction = owner->transform()->forward();
  }
  engine::RaycastHit hit;
  // The nearest character decides: a friend standing behind an enemy does not hold the shot.
  if (!engine::Physics::Raycast(origin, direction, hit, AttackDistance,
                                static_cast<std::uint32_t>(CharacterLayerMask())))
    return false;
  HitEntity* entity = hit.collider ? hit.collider->GetComponent<HitEntity>() : nullptr;
  if (!entity || entity == owner) return false;
  return FactionsManager::Instance().GetRelations(entity->Faction, owner->Faction) == Relations::Friendly;
}

// The order sets which reason wins: a friend in the line outranks the cooldown, which outranks a
// reload. Asking for the state can change it, since an empty cartridge starts a reload here;
// IsRecharging is therefore read again after CheckRecharge.
RangedAttackState RangedWeapon::GetRangedAttackState() {
  LastGetStateTime = static_cast<float>(engine::Time::time());
  if (FriendlyInSight()) return RangedAttackState::ShootInFriendly;
  if (IsOnCooldown()) return RangedAttackState::Idle;
  if (IsRecharging) return RangedAttackState::Recharge;
  if (AmmoInCartridgeCount() > 0) return RangedAttackState::Shoot;
  CheckRecharge();
  return IsRecharging && EnergyCost == 0 ? RangedAttackState::Recharge : RangedAttackState::Idle;
}

// One call spends one round, however many rays the shot then has. The time is stamped and the
// round gone before PerformAttackEvent, so its listeners see the new count.
bool RangedWeapon::PrepareAttack() {
  if (GetRangedAttackState() != RangedAttackState::Shoot) return false;
  lastAttackTime = static_cast<float>(engine::Time::time());
  ChangeAmmo(-1);
  if (PerformAttackEvent) PerformAttackEvent(this);
  return true;
}

Vector3 RangedWeapon::GetScatterVector() {
  if (ScatterAngle == 0) return Vector3(0, 0, 0);
  engine::Random& random = engine::Random::Global();
  const float r = random.Value();
  const float a = random.Range(0.f, 360.f) * engine::math::Deg2Rad;
  // Squaring the random value draws shots towards the centre: 0.5 reaches a quarter of the radius,
  // so 0.087 becomes about 0.022.
  float radius = r * r * maxScatterRadius;
  if (PlayerCharacter* hero = HeroOf(WeaponOwner())) radius *= hero->Stats().GetPlayerStat(StatsList::ScatterBullets);
  const engine::Transform* axes =
      Muzzle ? MuzzleTransform() : (WeaponOwner() ? WeaponOwner()->transform() : transform());
  return axes->up() * (radius * std::sin(a)) + axes->right() * (radius * std::cos(a));
}

void RangedWeapon::ShootRay(HitEntity* owner, const ShotAiming::CastResult& result, const Vector3& direction) {
  using Game::Character::CharacterController::TargetType;
  // A direct hit on a wall, a friend or a dead entity comes back from TargetManager with another
  // type and skips this.
  if (result.TargetType == TargetType::Enemy && result.HitEntity) {
    if (InflictDamageEvent)
      InflictDamageEvent(this, owner, result.HitEntity, result.HitPosition, result.HitVector, DefenceIgnorence);
    PlayHitSound(result.HitPosition);
  }
  engine::Transform* muzzle = MuzzleTransform();
  if (Tracer && muzzle)
    if (auto* effects = Game::Weapons::WeaponManager::Instance())
      effects->StartTraceSfx(muzzle, Tracer.Get(), direction, result.RayLength);
  // Written before AfterAttackEvent, because listeners can read the shot back through
  // LastShotPosition and LastShotDirection.
  LastHitDirectionVector = direction;
  LastHitPosition = result.HitPosition;
  AfterAttackEvent();
  if (owner && HeroOf(owner) && ShootAlarmRange > 0)
    if (HitEntityRegistry* registry = HitEntityRegistry::Installed())
      registry->OverallAlarm(owner, result.HitEntity, muzzle ? muzzle->position() : transform()->position(),
                             ShootAlarmRange);
}

namespace {
int RaysOf(const RangedWeapon& w) {
  // Either of the two type fields can mark a shotgun. A bullet count of 8 gives 8 rays, and 50
  // gives 32.
  const bool shotgun = w.RangedWeaponType == RangedWeaponType::Shotgun || w.Type == WeaponTypes::Shotgun;
  if (!shotgun) return 1;
  return std::min(w.ShotgunBulletsCount, RangedWeapon::MaxRaysPerShot);
}
}  // namespace

void RangedWeapon::Attack(HitEntity* owner) {
  if (!PrepareAttack()) return;
  ShotAiming* aiming = ShotAiming::Installed();
  if (!aiming) return;
  const int rays = RaysOf(*this);
  for (int i = 0; i < rays; ++i) {
    Vector3 direction;
    // The result is a reference that the next cast may overwrite, so ShootRay uses it up before
    // the loop goes on.
    const auto& result = aiming->ShootFromCamera(owner, GetScatterVector(), direction, AttackDistance, this, true);
    ShootRay(owner, result, direction);
  }
}

void RangedWeapon::Attack(HitEntity* owner, const Vector3& direction) {
  if (!PrepareAttack()) return;
  ShotAiming* aiming = ShotAiming::Installed();
  if (!aiming) return;
  const int rays = RaysOf(*this);
  for (int i = 0; i < rays; ++i) {
    // Scatter is drawn anew for each ray, and the sum is brought back to unit length before the
    // cast.
    const Vector3 d = engine::math::Normalize(direction + GetScatterVector());
    const auto& result = Muzzle ? aiming->ShootFromAt(owner, MuzzleTransform()->position(), d, AttackDistance)
                                : aiming->ShootAt(owner, d, AttackDistance);
    ShootRay(owner, result, d);
  }
}

void RangedWeapon::Attack(HitEntity* owner, HitEntity* victim) {
  if (!victim) return;
  const Vector3 target = victim->transform()->position() + victim->NPCShootVectorOffset();
  Vector3 direction;
  if (Muzzle)
    direction = engine::math::Normalize(target - MuzzleTransform()->position());
  else
    direction = victim->transform()->position() - (owner ? owner->transform()->position() : transform()->position());
  Attack(owner, direction);
}
