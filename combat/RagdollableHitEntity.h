#pragma once
// The hit entity of pooled enemies that fall as pooled ragdolls: when they die,
// or when a collision hits them hard. A knocked-down one may stand up again
// through the get-up controller its ragdoll carries; a dead one goes back to
// its pool and leaves the ragdoll to its own timer.
#include "combat/HitEntity.h"
#include "core/IInitable.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"

namespace engine {
class SceneObject;
class Transform;
struct Collision;
}  // namespace engine
class RagdollGetUp;

namespace Qelvar::Entity {

class RagdollableHitEntity : public HitEntity, public IInitable {
 public:
  // The ragdoll's start speed is the hit vector times the damage over this
  // reduction, the damage capped at the threshold: at most 6 times the vector.
  static constexpr float VelocityTreshold = 30;
  static constexpr float VelocityReduction = 5;
  static constexpr float OnBackCollisionRelativeForceCouter = 2;
  static constexpr float OnBigDynamicCollisionForceCounter = 3;
  static constexpr float OnCollisionKnockingTreshold = 10;
  static constexpr float OnCollisionDamageCounter = 1;
  static constexpr float BackCollisionDot = 0.2f;

  // Fields, in data order.
  bool Ragdollable = true;
  engine::Ref<engine::SceneObject> m_RootModel;
  engine::Ref<engine::SceneObject> m_Ragdoll;        // a ragdoll template
  float m_RagdollDestroyTime = 0;                    // seconds; only above 0
  engine::Ref<engine::SceneObject> RagdollWakeUper;  // a get-up controller template, optional

  void Init() override;
  void DeInit() override;

  void ReplaceOnRagdoll(bool canWakeUp);
  // initedRagdoll is the ragdoll made, null when none was.
  virtual void ReplaceOnRagdoll(bool canWakeUp, engine::SceneObject*& initedRagdoll);
  void OnCollisionEnter(const engine::Collision& collision) override;
  virtual void OnCollisionSpecific(const engine::Collision& collision);
  void OnDie() override;

  engine::SceneObject* CurrentRagdoll() const { return m_currentRagdoll.Get(); }
  RagdollGetUp* CurrentWakeUper() const { return currentWakeUper.Get(); }
  float RagdollDestroyTime() const { return m_RagdollDestroyTime; }
  const engine::Vector3& RagdollStartVelocity() const { return ragdollStartVelocity; }
  // The hips of the current ragdoll, else null.
  engine::Transform* GetRagdollHips() const;
  // The driver of the vehicle the collision came from, else null.
  static HitEntity* FindCollisionDriver(const engine::Collision& collision);
  static int BigDynamicLayerNumber();

 private:
  void ForgetRagdoll(engine::SceneObject* ragdoll);
  void CopyTransformRecurse(engine::Transform* model, engine::Transform* ragdoll) const;
  void ReturnOwnObject();

  engine::Ref<engine::SceneObject> m_currentRagdoll;
  engine::InterfaceRef<RagdollGetUp> currentWakeUper;
  engine::Vector3 ragdollStartVelocity{0, 0, 0};
  static inline int m_BigDynamicLayerNumber = -1;
};

}  // namespace Qelvar::Entity

using Qelvar::Entity::RagdollableHitEntity;
