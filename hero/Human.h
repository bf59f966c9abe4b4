#pragma once
// The humanoid hit entity: links a walking character to its locomotion
// controller, plays footsteps and swim splashes, holds a swimming body under
// the water surface, turns drowning into damage, knocks the character down
// into its ragdoll on hard collisions and sudden speed, and keeps the attack
// record the locomotion controller reads.
#include <optional>
#include <vector>

#include "combat/HitEntity.h"
#include "combat/WorldBodies.h"
#include "core/IInitable.h"
#include "core/Multicast.h"
#include "core/SlowUpdateProc.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"
#include "hero/AttackState.h"

namespace engine {
class AudioSource;
class ParticleEmitter;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine
class AnimationController;
class RagdollWakeUper;
class WeaponController;

class Human : public HitEntity, public IInitable, public Knockable {
 public:
  using RagdollEvent = Multicast<::RagdollWakeUper*>;

  static constexpr float OnBackCollisionRelativeForceCouter = 2.0f;
  static constexpr float OnBigDynamicCollisionForceCounter = 3.0f;
  static constexpr float VelocityReduction = 5.0f;
  static constexpr float VelocityTreshold = 35.0f;
  static constexpr float AlarmShoutRange = 20.0f;
  static constexpr float MinVelocityToFall = 22.0f;
  static constexpr float CheckSpeedTime = 2.0f;
  static constexpr float lowInputMultiplier = 4.0f;
  static constexpr float MinPlayerHealthToHealthPack = 50.0f;
  static constexpr float SpeedCheckPeriod = 1.0f;
  static constexpr int WakeUperPoolCount = 2;
  // Facing the hit this much or more doubles the impact.
  static constexpr float BackHitDot = 0.2f;

  // Shared layer numbers of "Character" and "BigDynamic", looked up at the first creation.
  static inline int chatacterLayerNumber = -1;
  static inline int bigDynamicLayerNumber = -1;

  // Fields, in data order.
  engine::Ref<engine::AudioSource> AudioSource;
  std::vector<engine::AudioClipRef> footsteps;
  std::vector<engine::AudioClipRef> SwimSplashes;
  bool IsSwiming = false;
  bool IsDrowning = false;
  float SwimOffset = -1.6f;
  float SwimLerpMult = 5;
  float DamagePerDrow = 10;
  engine::Ref<engine::ParticleEmitter> WaterEffect;  // the ring around a swimming or low-flying hero
  engine::Ref<engine::SceneObject> Ragdoll;
  engine::Ref<engine::SceneObject> RagdollWakeUper;
  float DestroyTime = 0;
  int LayerNumber = 12;
  engine::Ref<engine::SceneObject> rootModel;
  bool IsTransformer = false;
  float OnCollisionKnockingTreshold = 10;
  float DestroyRagdollTime = 0;

  RagdollEvent OnRagdoll;

  // Hooks.
  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // Set-up.
  void Initialization(bool setUpHealth) override;
  void InitializationWithoutHPAndAnimator();
  void ScriptsInitialization();
  void AudioInitialize();
  void SetRootModel(engine::SceneObject* model) { rootModel = model; }
  void Init() override;
  void DeInit() override;

  // Damage.
  // The hit entity's damage, then an alarm among the NPCs around against whoever hit.
  void OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
             const engine::Vector3& hitVector, float defenceReduction) override;
  void Drowning(float waterHight, float drowningDamageMult) override;
  void OnDie() override;
  virtual void OnDieSpecific();

  // Body.
  virtual void Footsteps();
  virtual void Swim();
  virtual void VelocityCheck();
  // The speed check left out this time: the next one measures from here, not
  // from wherever the last measured check was.
  void SkipVelocityCheck();
  virtual void OnCollisionSpecific();
  engine::Rigidbody* MainRigidbody();
  AnimationController* AnimController() const { return animController.Get(); }
  AttackState& GetAttackState() { return attackState; }
  // The record for this step: reset, then filled from the current weapon when attacking.
  AttackState& UpdateAttackState(bool attack);

  // Weapons, through the weapon controller on the same object.
  ::WeaponController* GetWeaponController();
  // The archetype of the weapon in hand; Melee without a weapon controller.
  WeaponArchetype GetWeaponType();
  ::RangedWeaponType GetRangedWeaponType();
  bool ChangeTypeOfWeapon(WeaponArchetype archetype);
  // False only for a gun in hand with no ammunition left.
  bool CheckWeaponAmmoExist();
  void CheckReloadOnWakeUp();
  void Aim(bool status);
  void Attack();
  void Attack(HitEntity* target);
  void Attack(const engine::Vector3& direction);

  // Ragdolls.
  virtual void ReplaceOnRagdoll(bool canWakeUp, bool isDrowning);
  virtual void ReplaceOnRagdoll(bool canWakeUp, const engine::Vector3& forceVector, bool isDrowning);
  virtual void ReplaceOnRagdoll(bool canWakeUp, engine::SceneObject*& initRagdoll, bool isDrowning);
  // Knockable: how a blast sees a person.
  bool KnockedOutForGood() const override { return Dead; }
  bool BlastProof() const override { return rdExpInvul; }
  void ReplaceOnRagdoll(bool canWakeUp, const engine::Vector3& force) override {
    ReplaceOnRagdoll(canWakeUp, force, false);
  }
  void ClearCurrentRagdoll();
  // Clears human's ragdoll after delay unless another clearing time was set
  // meanwhile; run on a live object (the pool), since the character's own is
  // inactive while its ragdoll stands in.
  static engine::Routine ClearRagdollWhenDue(engine::Ref<Human> human, float delay, float due);
  engine::SceneObject* CurrentRagdoll() const { return currentRagdoll.Get(); }
  engine::SceneObject* GetCurrentRagdoll() const { return currentRagdoll.Get(); }
  engine::SceneObject* specificRagdoll() const { return specificRagdoll_.Get(); }
  void SetSpecificRagdoll(engine::SceneObject* t) { specificRagdoll_ = t; }
  engine::Transform* GetRagdollHips() const;
  engine::Transform* GetHips();
  engine::Transform* GetMetarig();
  static engine::Transform* GetHipsTransform(engine::Transform* model);
  void CopyTransformRecurse(engine::Transform* mainModelTransform, engine::SceneObject* ragdoll);
  const engine::Vector3& VelocityDamage() const { return velocityDamage; }

  bool RDCollInvul() const { return rdCollInvul; }
  void SetRDCollInvul(bool on);
  bool RDExpInvul() const { return rdExpInvul; }
  void SetRDExpInvul(bool on);
  bool RDFullInvul() const { return rdCollInvul && rdExpInvul; }
  void SetRDFullInvul(bool on);

  bool Remote() const { return remote; }
  void SetRemote(bool on) { remote = on; }

 protected:
  engine::Ref<AnimationController> animController;
  engine::Ref<::WeaponController> weaponController;
  AttackState attackState;
  engine::Ref<engine::SceneObject> currentRagdoll;

 private:
  void SlowUpdate();
  engine::SceneObject* OrdinaryRagdoll();

  engine::Ref<engine::SceneObject> specificRagdoll_;
  engine::Ref<engine::SceneObject> ordinaryRagdoll;
  bool rdCollInvul = false, rdExpInvul = false;
  int rdCollInvulCount = 0, rdExpInvulCount = 0;
  float timeToClipEnd = 0;
  int footstepIndex = 0, SplashIndex = 0;
  std::optional<SlowUpdateProc> slowUpdateProc;
  engine::Vector3 lastPosition{0, 0, 0};
  engine::Vector3 velocityDamage{0, 0, 0};
  float checkSpeedTimer = 0;
  engine::Ref<engine::Rigidbody> mainRigidbody;
  engine::Ref<engine::SceneObject> metarig, hips;
  bool remote = false;
};
