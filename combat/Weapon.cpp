/*
 * Supplies the behaviour shared by weapons: registered names for enums and fields, defaults for
 * unset numbers, the cooldown test, and attack and hit sounds. Set-up runs once per weapon, from
 * Start or earlier through EnsureSetUp, and setUp_ turns later calls into no-ops. Init is a
 * separate step that finds the owner among the parents, so the weapon has to hang under its holder
 * by then. Attacks themselves are left to derived classes, which can ask HeroOf whether the owner
 * is the current player.
 */
#include "combat/Weapon.h"

#include "camera/CameraManager.h"
#include "combat/BodyPartDamageReciever.h"
#include "combat/HitEntity.h"
#include "core/PointSoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "player/PlayerInteractionsManager.h"

ENGINE_ENUM(WeaponArchetype, {"Ranged", WeaponArchetype::Ranged}, {"Grenade", WeaponArchetype::Grenade},
            {"Melee", WeaponArchetype::Melee});
ENGINE_ENUM(WeaponTypes, {"None", WeaponTypes::None}, {"Melee", WeaponTypes::Melee}, {"Pistol", WeaponTypes::Pistol},
            {"Rifle", WeaponTypes::Rifle}, {"Heavy", WeaponTypes::Heavy}, {"Shotgun", WeaponTypes::Shotgun},
            {"SMG", WeaponTypes::SMG});
ENGINE_ENUM(WeaponSlotTypes, {"None", WeaponSlotTypes::None}, {"Melee", WeaponSlotTypes::Melee},
            {"Additional", WeaponSlotTypes::Additional}, {"Main", WeaponSlotTypes::Main},
            {"Heavy", WeaponSlotTypes::Heavy}, {"Universal", WeaponSlotTypes::Universal});
ENGINE_ENUM(RangedWeaponType, {"None", RangedWeaponType::None}, {"Pistol", RangedWeaponType::Pistol},
            {"Revolver", RangedWeaponType::Revolver}, {"Shotgun", RangedWeaponType::Shotgun},
            {"SemiRiffle", RangedWeaponType::SemiRiffle}, {"AssaultRifle", RangedWeaponType::AssaultRifle},
            {"Launcher", RangedWeaponType::Launcher}, {"Lasergun", RangedWeaponType::Lasergun},
            {"RocketLauncher", RangedWeaponType::RocketLauncher}, {"Minigun", RangedWeaponType::Minigun},
            {"FireEyes", RangedWeaponType::FireEyes});
ENGINE_ENUM(ShotSFXType, {"None", ShotSFXType::None}, {"Gun", ShotSFXType::Gun}, {"Laser", ShotSFXType::Laser},
            {"AlternativeLaser", ShotSFXType::AlternativeLaser});
ENGINE_ENUM(MeleeWeaponType, {"Hand", MeleeWeaponType::Hand}, {"Knife", MeleeWeaponType::Knife},
            {"DoubleHand", MeleeWeaponType::DoubleHand}, {"BattleAxe", MeleeWeaponType::BattleAxe});
ENGINE_ENUM(MeleeAttackState, {"None", MeleeAttackState::None}, {"Idle", MeleeAttackState::Idle},
            {"PunchLeft1", MeleeAttackState::PunchLeft1}, {"PunchLeft2", MeleeAttackState::PunchLeft2},
            {"PunchLeft3", MeleeAttackState::PunchLeft3}, {"PunchRight1", MeleeAttackState::PunchRight1},
            {"PunchRight2", MeleeAttackState::PunchRight2}, {"PunchRight3", MeleeAttackState::PunchRight3},
            {"PunchRight4", MeleeAttackState::PunchRight4}, {"StabRight1", MeleeAttackState::StabRight1},
            {"StabRight2", MeleeAttackState::StabRight2}, {"StabRight3", MeleeAttackState::StabRight3},
            {"DoubleArmHit1", MeleeAttackState::DoubleArmHit1}, {"DoubleArmHit2", MeleeAttackState::DoubleArmHit2},
            {"DoubleArmHit3", MeleeAttackState::DoubleArmHit3}, {"BattleAxeHit1", MeleeAttackState::BattleAxeHit1},
            {"BattleAxeHit2", MeleeAttackState::BattleAxeHit2}, {"LowKickLeft1", MeleeAttackState::LowKickLeft1},
            {"LowKickRight1", MeleeAttackState::LowKickRight1}, {"HighKickLeft1", MeleeAttackState::HighKickLeft1},
            {"HighKickRight1", MeleeAttackState::HighKickRight1}, {"HighKickRight2", MeleeAttackState::HighKickRight2},
            {"HighKick360Right1", MeleeAttackState::HighKick360Right1}, {"GroundSmash", MeleeAttackState::GroundSmash});
ENGINE_ENUM(RangedAttackState, {"None", RangedAttackState::None}, {"Idle", RangedAttackState::Idle},
            {"Shoot", RangedAttackState::Shoot}, {"Recharge", RangedAttackState::Recharge},
            {"ShootInFriendly", RangedAttackState::ShootInFriendly});

// The events, the owner and setUp_ are left out because they are run-time state, filled in by the
// holder, Init and EnsureSetUp.
ENGINE_REFLECT(Weapon, engine::Behaviour) {
  t.Field("DebugLog", &Weapon::DebugLog);
  t.Field("Archetype", &Weapon::Archetype);
  t.Field("Type", &Weapon::Type);
  t.Field("AmmoType", &Weapon::AmmoType);
  t.Field("WeaponNameInList", &Weapon::WeaponNameInList);
  t.Field("Name", &Weapon::Name);
  t.Field("AttackDistance", &Weapon::AttackDistance);
  t.Field("Damage", &Weapon::Damage);
  t.Field("WeaponDamageType", &Weapon::WeaponDamageType);
  t.Field("DefenceIgnorence", &Weapon::DefenceIgnorence);
  t.Field("AttackDelay", &Weapon::AttackDelay);
  t.Field("SoundAttack", &Weapon::SoundAttack);
  t.Field("SoundHit", &Weapon::SoundHit);
  t.Field("image", &Weapon::image);
  t.Field("Unique", &Weapon::Unique);
  t.Field("WeaponObjects", &Weapon::WeaponObjects);
  t.Field("AimOffset", &Weapon::AimOffset);
  t.Field("lastAttackTime", &Weapon::lastAttackTime);
}

void Weapon::Start() { EnsureSetUp(); }

// The flag is raised before SetUp runs, so a nested call from an override returns at once instead
// of recursing.
void Weapon::EnsureSetUp() {
  if (setUp_) return;
  setUp_ = true;
  SetUp();
}

// Only values of zero or below are replaced, so a number set in the data survives: an AttackDelay
// of 0.2 stays, while 0 becomes 1.
void Weapon::SetUp() {
  if (AttackDistance <= 0) {
    if (Archetype == WeaponArchetype::Melee) {
      AttackDistance = 1;
    } else {
      // A gun reaches as far as the player can see.
      AttackDistance = 1000;
      // The fixed 1000 remains when there is no camera manager or rig camera. With a far plane of
      // 600 the reach becomes 600; it is read once, so moving the plane later does not change it.
      if (auto* cameras = Game::Character::CameraManager::Instance())
        if (engine::Camera* camera = cameras->RigCamera.Get()) AttackDistance = camera->farClipPlane;
    }
  }
  if (Damage <= 0) Damage = 1;
  // With a delay of 0 the test in IsOnCooldown would not hold back the next attack.
  if (AttackDelay <= 0) AttackDelay = 1;
}

// A weapon held by a body part (an arm) belongs to the body.
void Weapon::Init() { weaponOwner = BodyPartDamageReciever::Resolve(GetComponentInParent<HitEntity>()); }

// The comparison is strict: after an attack at 10 with a delay of 0.5, time 10.4 is still on
// cooldown and 10.5 is not. As lastAttackTime starts at 0, an unused weapon also waits until the
// clock reaches AttackDelay.
bool Weapon::IsOnCooldown() const { return engine::Time::time() - lastAttackTime < AttackDelay; }

// The source comes from the caller because the weapon keeps none of its own. A missing source or
// clip simply means silence.
void Weapon::PlaySound(engine::AudioSource* source, const engine::AudioClipRef& clip) {
  if (source && clip) source->PlayOneShot(clip);
}

// Through the scene's point sounds: a pooled source in the game-sound group, at
// the sound volume, silent while the game is paused.
void Weapon::PlayHitSound(const engine::Vector3& position) const {
  if (!SoundHit) return;
  if (auto* sounds = Game::GlobalComponent::PointSoundManager::Instance())
    sounds->Play3DSoundOnPoint(position, SoundHit);
}

// Being a PlayerCharacter is not enough: the owner must be the very object the interactions
// manager returns now. The result can therefore change between calls and should not be stored.
PlayerCharacter* Weapon::HeroOf(const HitEntity* owner) {
  PlayerCharacter* hero = PlayerInteractionsManager::Player();
  if (!owner || !hero) return nullptr;
  // Returning the manager's pointer gives callers a mutable hero without casting away the const of
  // the owner.
  return dynamic_cast<const PlayerCharacter*>(owner) == hero ? hero : nullptr;
}
