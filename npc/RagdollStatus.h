#pragma once
// A knocked-down or killed humanoid's body while it lies. RagdollStatus, on
// the body's root, stands for the whole body: it takes the living object's
// health, defence and faction, passes damage on, tests once a second whether
// the body has come to rest so it may get up, and hands the body back when it
// dies. A RagdollDamageReciever on each of seven named bones turns hits on that
// bone into damage (five times on the head) and a push of the whole body, and
// hard impacts with the world into collision damage.
#include <string_view>
#include <vector>

#include "combat/HitEntity.h"
#include "combat/RagdollGetUp.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/routine/Routine.h"

namespace engine {
class Rigidbody;
}
class RagdollDamageReciever;

class RagdollStatus : public HitEntity {
 public:
  static constexpr float CanNotWakeUpSpeedPlayer = 0.3f;
  static constexpr float CanNotWakeUpSpeedNpc = 0.3f;
  static constexpr float BeginCheckWakeUpAbilityTime = 1.0f;
  static constexpr float CheckWakeUpAbilityPeriod = 1.0f;
  static constexpr float HeadDamageMultiplier = 5.0f;
  static constexpr float DefaultDamageMultiplier = 1.0f;
  static constexpr std::string_view HeadName = "head";
  static constexpr std::string_view ChestName = "chest";
  static constexpr float ToSpecificBodyForceCounter = 1.5f;
  static const std::vector<std::string_view>& SourcedBonesNames();

  engine::Ref<engine::SceneObject> BoneSource;  // the chest's sensor template, taken from the pool
  engine::Ref<engine::Component> WaterSensor;   // an EntityWaterSensor, optional

  void Awake() override;
  void Init(float maxHp, float currentHp, const ::Defence& newDefence, engine::SceneObject* rootObject,
            ::Faction newFaction);
  void CheckWakeUpAbility();
  // Pushes every bone by `force` as a velocity change, the hit one 1.5 times.
  void ApplyForce(engine::Rigidbody* appliedBodyPart, const engine::Vector3& force);
  void DeInit();

  void OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
             const engine::Vector3& hitVector, float defenceReduction) override;
  void OnDie() override;
  void Drowning(float waterHeight, float drowningDamageCounter) override;

  RagdollGetUp* wakeUper() const { return wakeUper_; }
  engine::SceneObject* mainRootObject() const { return mainRootObject_.Get(); }
  const std::vector<RagdollDamageReciever*>& damageRecievers() const { return damageRecievers_; }
  float canNotWakeUpSpeed = CanNotWakeUpSpeedNpc;

 private:
  engine::Routine RestTest();
  void GatherBodies();

  RagdollGetUp* wakeUper_ = nullptr;
  engine::Ref<engine::SceneObject> mainRootObject_;
  std::vector<RagdollDamageReciever*> damageRecievers_;
  std::vector<engine::Rigidbody*> rigidbodies_;
  engine::RoutineHandle restTest_;
};

class RagdollDamageReciever : public HitEntity {
 public:
  static constexpr float OnCollisionKnockingTreshold = 6.0f;
  static constexpr float MaxVelocityCounter = 15.0f;
  static constexpr float AppliedForceReducer = 20.0f;
  static inline int terrainLayerNumber = -1, staticObjectLayerNumber = -1, complexStaticObjectLayerNumber = -1;

  engine::Ref<RagdollStatus> RdStatus;
  engine::Ref<engine::SceneObject> RecieverSensor;
  engine::Ref<engine::SceneObject> rootParent;  // the ragdoll's root
  float DamageMultiplier = 1;

  void Awake() override;
  void Start() override;
  // Returns the chest sensor to its pool.
  void DeInit();
  // The bone's speed.
  float Magnitude();
  engine::Rigidbody* BodyPartRigidbody();

  void OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
             const engine::Vector3& hitVector, float defenceReduction) override;
  void OnDie() override {}  // a bone never dies by itself
  HitEntity* BodyOwner() override { return RdStatus.Get(); }
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Ref<engine::Rigidbody> rigidBody_;
};

// On the character's animator: clears the forced get-in/get-out flag once the
// animation has nearly finished, once per pass through the state machine.
class ForceGetOutReset : public engine::StateMachineBehaviour {
 public:
  bool reseted = false;
  void OnStateMachineEnter(engine::Animator&, int) override { reseted = false; }
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};
