#pragma once
// A pooled blast that does all its work inside the call that triggers it: the
// sound and particles, damage with a linear falloff to every entity in range,
// pushes for bodies, props, vehicles, people and ragdoll parts, and the return
// of its own object to the pool. The caller takes it from the pool at the blast
// point and calls one of the Init forms.
//
//   auto* boom = PoolManager::Instance()->GetFromPool(rocketBlast, at, rot)->GetComponent<Explosion>();
//   engine::SceneObject* ignored[] = {gameObject()};
//   boom->Init(owner, ignored);
#include <span>
#include <vector>

#include "combat/DamageType.h"
#include "combat/Effect.h"
#include "combat/ForceMultipliers.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"

namespace engine {
class Collider;
class Rigidbody;
class SceneObject;
}  // namespace engine
class HitEntity;

namespace Game::Effects {

enum class ExplodableTypes : int {
  None = 0,
  Rigidbody = 1,
  HitEntity = 2,
  BodyPartDMGReceiver = 3,
  PDO = 4,
  Ragdoll = 5
};

class Explosion : public Effect {
 public:
  // Bodies lighter than this are left where they are.
  static constexpr float MinMassToBeExploded = 4.5f;
  // Room kept for the entities of one blast, reused by every blast.
  static constexpr int ExplodedEntitiesCapacity = 100;

  using IgnoredObjects = std::span<engine::SceneObject* const>;

  // Fields, in data order.
  engine::LayerMask AffectedLayerMask;
  engine::LayerMask ExplosionBlockerLayerMask;
  engine::Ref<engine::SceneObject> ExplosionFxPrefab;
  float ExplosionRange = 10;
  float MaxDamage = 100;
  ::DamageType DamageType = ::DamageType::Explosion;
  bool ChangeHumanOnRagdoll = false;
  float MaxForce = 1000;
  ::ForceMultipliers ForceMultipliers;

  using Effect::Init;
  // With the template's damage and range.
  void Init(HitEntity* initiator, IgnoredObjects ignored = {});
  // Damage and range are kept in the object for its next use, as is the force.
  void Init(HitEntity* initiator, float maxDamage, float explosionRange, IgnoredObjects ignored = {});
  void Init(HitEntity* initiator, float maxDamage, float explosionRange, float explosionForce,
            IgnoredObjects ignored = {});

  // The working values of the last target, for tools and checks.
  const engine::Vector3& CurrentTargetPos() const { return currentTargetPos; }
  float CurrentDamage() const { return currentDamage; }
  float CurrentForce() const { return currentForce; }

  // The blast's own state, registered so that tools and checks see it: who set
  // it off and whom it has hurt, both empty again once it is over.
  engine::Ref<HitEntity> explosionInitiator;
  std::vector<engine::Ref<HitEntity>> explodedEntities;

 private:
  void Blast(IgnoredObjects ignored);
  static bool IsIgnored(const engine::Collider* collider, IgnoredObjects ignored);
  bool Blocked() const;
  ExplodableTypes Classify(const engine::SceneObject* object) const;
  void HitEntityStep(HitEntity* entity);
  void PushEntity(HitEntity* entity);
  void VehiclePush(engine::Rigidbody* body, bool heavy);
  void ExplodeRigidbody(engine::Rigidbody* body, float multiplier);
  void ExplodeRigidbody(engine::Rigidbody* body, const engine::Vector3& force, const engine::Vector3& torque);
  void PropStep(engine::SceneObject* object);
  void RagdollStep(engine::SceneObject* object);

  engine::Vector3 currentTargetPos{0, 0, 0};
  engine::Vector3 currentDirection{0, 0, 0};
  float currentMaxDamage = 0;
  float currentForce = 0;
  float currentDistance = 0;
  float currentDamage = 0;
  std::vector<engine::Collider*> overlaps;
};

}  // namespace Game::Effects

using Game::Effects::Explosion;
