#pragma once
// The pooled get-up controller a knocked-down character's ragdoll carries
// (under its hips): it switches the ragdoll between physics and its animator,
// blends the lying pose into a get-up clip chosen by the way the body faces,
// and hands the body back: the living character reappears where the ragdoll
// lies, or, when it died meanwhile, the ragdoll is left to be cleaned up.
// The ragdoll's status on the same object decides when the body lies still.
#include <array>
#include <vector>

#include "combat/Defence.h"
#include "combat/RagdollGetUp.h"
#include "core/Multicast.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Queries.h"
#include "player/Faction.h"

namespace engine {
class Animator;
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine
class Human;
class NpcRagdollStatus;
class RagdollStatus;

class RagdollWakeUper : public engine::Behaviour, public RagdollGetUp {
 public:
  // A bone of the ragdoll with the pose it had when the blend started.
  struct BodyPart {
    engine::Transform* Transform = nullptr;
    engine::Ref<engine::SceneObject> object;  // tells whether the transform still exists
    engine::Rigidbody* body = nullptr;
    engine::Vector3 StoredPosition{0, 0, 0};
    engine::Quaternion StoredRotation{1, 0, 0, 0};
  };

  static constexpr float getUpTransTime = 0.05f;
  static constexpr float ForceWakeupTime = 8.0f;
  static constexpr float PushRigidbodiesRadius = 10;
  static constexpr float PushForce = 500;
  static constexpr float PeriodicDamage = 10;
  static constexpr float ResistTimeout = 2.5f;
  // The ground probe at the blend's start: from this high above the new root
  // position, this far down.
  static constexpr float GroundProbeLift = 0.2f;
  static constexpr float GroundProbeLength = 5.0f;
  static constexpr float NoGroundHeight = -1000;
  static constexpr int MaxGroundHits = 16;

  static inline int BigDynamicLayerNumber = -1;

  // Fields, in data order.
  float BlendTime = 0.5f;
  engine::LayerMask RayLayerMask;
  engine::Ref<engine::Animator> WakeUpAnimController;
  float WakeUpFromChestAnimLength = 1;
  float WakeUpFromBackAnimationLength = 1;
  RagdollState CurrentState = RagdollState::Ragdolled;
  float rdEndTime = -100;
  engine::Vector3 rdHipPosition{0, 0, 0}, rdHeadPosition{0, 0, 0}, rdFeetPosition{0, 0, 0};
  float currentReplaceTime = 0;
  float ragDollDestroyTime = 0;
  float knockdownTime = 0, resistTime = 0;

  Multicast<> OnDeInit;

  // Hooks.
  void Awake() override;
  void LateUpdate() override;

  // RagdollGetUp.
  void Init(engine::SceneObject* rootObject, float maxHp, float currentHp, const ::Defence& newDefence,
            ::Faction newFaction) override;
  HitEntity* OriginHitEntity() const override { return mainHitEntity.Get(); }
  RagdollState State() const override { return CurrentState; }
  void SetRagdollWakeUpStatus(bool wakeUp) override;
  void TryWakeup() override;
  void OnHealthChange(float amount) override;
  void DeInitRagdoll(bool mainObjectDead, bool callOnDieEvent, bool instantly, int isBug) override;
  void Drowning(float waterDepth) override;

  // The character is a humanoid (the hero).
  bool IsPlayer() const { return mainHuman.Get() != nullptr; }
  engine::Animator* RagdollAnimator() const { return anim.Get(); }
  engine::Transform* RootTransform() const;
  const std::vector<BodyPart>& BodyParts() const { return bodyParts; }
  RagdollStatus* Status() const { return rdStatus.Get(); }
  // Game time at which the get-up clip has played and the body is handed back; 0 when none is due.
  float HandBackTime() const { return handBackTime; }

  // What the body was bound with.
  engine::SceneObject* OriginObject() const { return mainObject.Get(); }
  float MaxHealth() const { return maxHealth; }
  float CurrentHealth() const { return currentHealth; }
  const ::Defence& OriginDefence() const { return defence; }
  ::Faction OriginFaction() const { return faction; }

 private:
  void Blend(float now);
  void PlaceRoot();
  // Physics or the animator moves the bones: the bodies go kinematic while animated.
  void SetBodiesKinematic(bool kinematic);
  void BackToPhysics();
  void RebuildBodyParts();
  engine::Transform* Bone(int humanBone) const;

  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::SceneObject> rootObject;
  engine::Ref<engine::SceneObject> mainObject;
  engine::Ref<HitEntity> mainHitEntity;
  engine::Ref<Human> mainHuman;
  NpcRagdollStatus* humanoidNPC = nullptr;
  RagdollOwner* ragdollableHitEntity = nullptr;
  engine::Ref<RagdollStatus> rdStatus;
  std::vector<BodyPart> bodyParts;
  std::vector<engine::Collider*> pushed;
  std::array<engine::RaycastHit, MaxGroundHits> groundHits{};
  float handBackTime = 0;
  float maxHealth = 0, currentHealth = 0;
  ::Defence defence;
  ::Faction faction = ::Faction::NoneFaction;
};
