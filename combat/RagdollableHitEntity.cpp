/*
 * Swaps a living enemy for a pooled ragdoll when it dies or a collision knocks it down, then
 * switches the living object off. The ragdoll takes over the model's pose bone by bone and a start
 * velocity from the last hit. A body that may rise is also tied to a get-up controller, while a
 * dead one can be given a return timer. The current ragdoll reference is the shared guard: while
 * it is set no second body is made, and the pool's before-return event clears it.
 */
#include "combat/RagdollableHitEntity.h"

#include <cmath>
#include <stdexcept>

#include "combat/AimedWeapon.h"
#include "combat/DeathRagdolls.h"
#include "combat/RagdollGetUp.h"
#include "combat/RagdollMark.h"
#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/math/Vectors.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(RagdollableHitEntity, HitEntity) {
  t.Field("Ragdollable", &RagdollableHitEntity::Ragdollable);
  t.Field("m_RootModel", &RagdollableHitEntity::m_RootModel);
  t.Field("m_Ragdoll", &RagdollableHitEntity::m_Ragdoll);
  t.Field("m_RagdollDestroyTime", &RagdollableHitEntity::m_RagdollDestroyTime);
  t.Field("RagdollWakeUper", &RagdollableHitEntity::RagdollWakeUper);
  t.Method("Init", &RagdollableHitEntity::Init);
  t.Method("DeInit", &RagdollableHitEntity::DeInit);
}

namespace Qelvar::Entity {

namespace {

// The model's own hips when its animator knows the humanoid bones, else the rig's.
engine::Transform* HipsOf(engine::SceneObject* ragdoll) {
  if (!ragdoll) return nullptr;
  if (auto* animator = ragdoll->GetComponentInChildren<engine::Animator>(true); animator && animator->isHuman())
    if (engine::Transform* hips = animator->GetBoneTransform(engine::HumanBodyBones::Hips)) return hips;
  // Null when the rig has no such path either, so callers test the result.
  return ragdoll->transform()->Find("metarig/hips");
}

}  // namespace

void RagdollableHitEntity::Init() { Initialization(true); }

// Only the references are dropped: a ragdoll still lying there is not returned here and outlives
// this entity's own return to the pool.
void RagdollableHitEntity::DeInit() {
  m_currentRagdoll.Reset();
  currentWakeUper = {};
}

void RagdollableHitEntity::ReplaceOnRagdoll(bool canWakeUp) {
  engine::SceneObject* ragdoll = nullptr;
  ReplaceOnRagdoll(canWakeUp, ragdoll);
}

void RagdollableHitEntity::ReplaceOnRagdoll(bool canWakeUp, engine::SceneObject*& initedRagdoll) {
  initedRagdoll = nullptr;
  // Without a template, or while a ragdoll is already out, nothing happens and initedRagdoll stays
  // null.
  if (!m_Ragdoll || m_currentRagdoll) return;

  const engine::SceneObject* prefab = m_Ragdoll.Get();
  // Only a body that stays down may get the ragdoll special to the last damage type; one that can
  // rise uses the entity's own template.
  if (!canWakeUp)
    if (DeathRagdollSource* deaths = DeathRagdollSource::Instance())
      if (engine::SceneObject* special = deaths->GetSpecificRagdoll(LastDamageType)) prefab = special;

  PoolManager* pool = PoolManager::Instance();
  engine::SceneObject* ragdoll = pool->GetFromPool(prefab);
  if (!ragdoll) throw std::runtime_error("Current ragdoll for object " + gameObject()->name + " not inited!");
  m_currentRagdoll = ragdoll;
  // The pooled object can be handed to somebody else later, so the reference must be cleared
  // before it goes back.
  pool->AddBeforeReturnEvent(ragdoll, {this, &RagdollableHitEntity::ForgetRagdoll});

  engine::Transform* own = transform();
  ragdoll->transform()->SetPositionAndRotation(own->position(), own->rotation());

  // The cap is written back to LastDamage itself. Damage 10 gives 10 / 5 = 2 times the hit vector;
  // damage 45 is cut to 30 and gives 6 times. This has to precede the pose copy, which hands the
  // velocity to each matched bone's rigid body.
  if (LastDamage > VelocityTreshold) LastDamage = VelocityTreshold;
  ragdollStartVelocity = LastHitVector * (LastDamage / VelocityReduction);

  // The pose is copied while the ragdoll is inactive, so it comes alive already posed. Without a
  // root model it keeps just the position and rotation set above.
  ragdoll->SetActive(false);
  if (engine::SceneObject* model = m_RootModel.Get()) CopyTransformRecurse(model->transform(), ragdoll->transform());
  ragdoll->SetActive(true);
  ragdoll->transform()->SetParent(nullptr);
  initedRagdoll = ragdoll;
  gameObject()->SetActive(false);

  if (!canWakeUp) {
    // A body that stays down still takes blasts: the explosion pushes marked bodies.
    if (engine::Transform* hips = HipsOf(ragdoll))
      if (!hips->gameObject()->GetComponent<RagdollMark>()) hips->gameObject()->AddComponent<RagdollMark>();
    // A destroy time of 0 or less starts no timer here, so the body stays until something else
    // returns it.
    if (m_RagdollDestroyTime > 0) pool->ReturnToPoolWithDelay(ragdoll, m_RagdollDestroyTime);
    return;
  }
  // Without a controller template the search below is skipped too, even for a controller the
  // ragdoll already carries.
  if (!RagdollWakeUper) return;
  // A controller already on the ragdoll, even an inactive one, is used before another is taken
  // from the pool.
  RagdollGetUp* getUp = ragdoll->GetComponentInChildren<RagdollGetUp>(true);
  // RagdollGetUp is a plain interface, so the cast finds the engine object behind it, which the
  // interface reference is given as well. A null interface casts to null.
  engine::Object* getUpObject = dynamic_cast<engine::Object*>(getUp);
  if (!getUp) {
    engine::SceneObject* taken = pool->GetFromPool(RagdollWakeUper.Get());
    if (engine::Transform* hips = HipsOf(ragdoll)) {
      taken->transform()->SetParent(hips, false);
      taken->transform()->SetLocalPosition(engine::Vector3(0));
      taken->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    } else {
      taken->transform()->SetParent(ragdoll->transform(), false);
    }
    getUp = taken->GetComponent<RagdollGetUp>();
    getUpObject = dynamic_cast<engine::Object*>(getUp);
  }
  currentWakeUper = engine::InterfaceRef<RagdollGetUp>(getUp, getUpObject);
}

// The event may come from a ragdoll this entity has already let go of; the comparison keeps it
// from clearing a newer one.
void RagdollableHitEntity::ForgetRagdoll(engine::SceneObject* ragdoll) {
  if (m_currentRagdoll.Get() != ragdoll) return;
  m_currentRagdoll.Reset();
  currentWakeUper = {};
}

// Walks the ragdoll's tree and pairs each child with the first model child of the same name. A
// child without a partner is skipped with its whole subtree, which then gets neither pose nor
// start velocity. Parents are placed before children, because moving a parent afterwards would
// carry the placed children along.
void RagdollableHitEntity::CopyTransformRecurse(engine::Transform* model, engine::Transform* ragdoll) const {
  ragdoll->SetPositionAndRotation(model->position(), model->rotation());
  ragdoll->SetLocalScale(model->localScale());
  if (auto* body = ragdoll->gameObject()->GetComponent<engine::Rigidbody>()) body->SetVelocity(ragdollStartVelocity);
  for (engine::Transform* child : ragdoll->children()) {
    const std::string& name = child->gameObject()->name;
    for (engine::Transform* source : model->children())
      if (source->gameObject()->name == name) {
        CopyTransformRecurse(source, child);
        break;
      }
  }
}

engine::Transform* RagdollableHitEntity::GetRagdollHips() const { return HipsOf(m_currentRagdoll.Get()); }

HitEntity* RagdollableHitEntity::FindCollisionDriver(const engine::Collision& collision) {
  const VehicleShell* shell = collision.gameObject ? collision.gameObject->GetComponent<VehicleShell>() : nullptr;
  // The collider may sit on a child object, so the body it belongs to is tried second.
  if (!shell && collision.rigidbody) shell = collision.rigidbody->gameObject()->GetComponent<VehicleShell>();
  return shell ? shell->GetVehicleDriver() : nullptr;
}

// Looked up on first use and shared by all instances; -1 means not known yet.
int RagdollableHitEntity::BigDynamicLayerNumber() {
  if (m_BigDynamicLayerNumber == -1) m_BigDynamicLayerNumber = engine::Layers::NameToLayer("BigDynamic");
  return m_BigDynamicLayerNumber;
}

void RagdollableHitEntity::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.contacts.empty()) return;
  const engine::ContactPoint& contact = collision.contacts.front();
  // The speed along the contact normal serves as the damage, so a glancing touch counts for
  // little. A value of 4 stays under the threshold of 10; from the BigDynamic layer it becomes 12
  // and knocks the entity down, and with the back factor as well it becomes 24.
  float d = engine::math::Dot(collision.relativeVelocity, contact.normal);
  if (collision.gameObject && collision.gameObject->layer() == BigDynamicLayerNumber())
    d *= OnBigDynamicCollisionForceCounter;
  if (engine::math::Dot(transform()->forward(), engine::math::Normalize(collision.relativeVelocity)) > BackCollisionDot)
    d *= OnBackCollisionRelativeForceCouter;
  if (std::fabs(d) < OnCollisionKnockingTreshold) return;
  // However the bodies met, a collision hurts: the signed value would heal on a separating contact.
  OnHit(DamageType::Collision, FindCollisionDriver(collision), std::fabs(d), contact.point,
        engine::math::Normalize(contact.normal), 0);
  // A lethal hit already left its ragdoll through the death; a second would stand beside it.
  if (Dead) return;
  OnCollisionSpecific(collision);
}

void RagdollableHitEntity::OnCollisionSpecific(const engine::Collision&) {
  if (Ragdollable) ReplaceOnRagdoll(!Dead);
}

// The ragdoll comes first, since it copies its pose from the living object, which ReturnOwnObject
// gives away at the end. If the entity was already knocked down, no second body is made; the
// controller, if there is one, is told that the character is dead.
void RagdollableHitEntity::OnDie() {
  if (Dead) return;
  if (!m_currentRagdoll)
    ReplaceOnRagdoll(false);
  else if (RagdollGetUp* getUp = currentWakeUper.Get())
    getUp->DeInitRagdoll(true, false, false, 0);
  HitEntity::OnDie();
  ReturnOwnObject();
}

void RagdollableHitEntity::ReturnOwnObject() {
  // An entity placed in the scene rather than taken from a pool simply stays gone.
  if (!PoolManager::Instance()->ReturnToPool(gameObject())) gameObject()->SetActive(false);
}

}  // namespace Qelvar::Entity
