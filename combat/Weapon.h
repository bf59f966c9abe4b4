#pragma once
// The base of every weapon. A weapon never decides when it attacks: its holder
// asks, and it reports back through two single-listener events, one per
// performed attack and one per hit, so the holder applies the damage (and the
// hero's upgrades) in one place.
#include <functional>
#include <string>
#include <vector>

#include "combat/DamageType.h"
#include "combat/HitEntity.h"
#include "combat/WeaponTypes.h"
#include "economy/GameItem.h"
#include "economy/GameItemWeapon.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/Sprite.h"

namespace engine {
class AudioSource;
class SceneObject;
}  // namespace engine
class PlayerCharacter;

class Weapon : public engine::Behaviour {
 public:
  using AttackEvent = std::function<void(Weapon*)>;
  using DamageEvent = std::function<void(Weapon*, HitEntity* owner, HitEntity* victim, const engine::Vector3& hitPos,
                                         const engine::Vector3& hitVector, float defenceReduction)>;

  // Fields, in data order.
  bool DebugLog = false;
  WeaponArchetype Archetype = WeaponArchetype::Ranged;
  WeaponTypes Type = WeaponTypes::None;
  AmmoTypes AmmoType = AmmoTypes::None;
  WeaponNameList WeaponNameInList = WeaponNameList::None;
  std::string Name;
  float AttackDistance = 0;
  float Damage = 0;
  DamageType WeaponDamageType = DamageType::Bullet;
  float DefenceIgnorence = 0;
  float AttackDelay = 0;
  engine::AudioClipRef SoundAttack;
  engine::AudioClipRef SoundHit;
  engine::ui::SpritePtr image;  // shown on the HUD while the weapon is in hand
  bool Unique = false;
  std::vector<engine::Ref<engine::SceneObject>> WeaponObjects;
  engine::Vector2 AimOffset{0, 0};
  float lastAttackTime = 0;

  // Assigned, never added to: one listener each.
  AttackEvent PerformAttackEvent;
  DamageEvent InflictDamageEvent;

  // The editor's unset values get their defaults before the first frame.
  void Start() override;

  virtual void Init();
  virtual void DeInit() {}
  virtual void Attack(HitEntity* owner) = 0;
  virtual void Attack(HitEntity* owner, const engine::Vector3& direction) = 0;
  virtual void Attack(HitEntity* owner, HitEntity* victim) = 0;

  HitEntity* WeaponOwner() const { return weaponOwner.Get(); }
  void SetWeaponOwner(HitEntity* owner) { weaponOwner = owner; }
  bool IsOnCooldown() const;

  static void PlaySound(engine::AudioSource* source, const engine::AudioClipRef& clip);
  void PlayAttackSound(engine::AudioSource* source) const { PlaySound(source, SoundAttack); }
  void PlayHitSound(const engine::Vector3& position) const;

  // Runs the first-frame set-up now when the engine has not yet: a weapon may be
  // taken in hand in the same frame it was made.
  void EnsureSetUp();

  // The hero behind an owner, or null when the owner is somebody else.
  static PlayerCharacter* HeroOf(const HitEntity* owner);

 protected:
  virtual void SetUp();
  bool setUp_ = false;

 private:
  engine::Ref<HitEntity> weaponOwner;
};
