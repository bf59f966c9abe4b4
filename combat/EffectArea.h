#pragma once
// Trigger volumes left in the world for a while, most often by a projectile's
// impact: the area keeps the colliders inside it, can grow between two radii,
// and in its damaging form hurts every living entity inside at a fixed period
// in the name of whoever made it. Areas are pooled: the maker takes one from
// the pool, places it, calls Activate with itself as initiator, and returns it
// after the area's duration plus a delay of its own.
#include <span>
#include <vector>

#include "combat/DamageType.h"
#include "core/BaseFX.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine
class BaseFX;
class HitEntity;

class EffectArea : public engine::Behaviour {
 public:
  // Below this duration an area is permanent and follows its object's enabled state.
  static constexpr float PermanentBelow = 0.001f;

  // Fields, in data order.
  bool DebugLog = false;
  engine::Ref<engine::Collider> TriggerCollider;  // unset: the object's own collider
  float EffectDuration = 0;
  engine::LayerMask AffectedLayers;
  // The timed visual effect started and stopped with the area.
  engine::Ref<BaseFX> VisualEffects;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override { TriggerEnter(other); }
  void OnTriggerExit(engine::Collider* other) override { TriggerExit(other); }

  virtual void Activate();
  virtual void Activate(HitEntity* initiator);
  virtual void Deactivate();
  virtual void StartEffect();
  virtual void StopEffect() {}
  virtual void TriggerEnter(engine::Collider* other);
  virtual void TriggerExit(engine::Collider* other);
  // The colliders on AffectedLayers inside the trigger's shape now.
  virtual std::span<engine::Collider* const> CheckTrigger(engine::Collider* trigger);

  // Colliders that never count, such as the maker's own.
  void SetIgnorable(std::span<engine::Collider* const> colliders);
  bool IsActive() const { return effectIsActive; }
  int AffectedColliderCount() const { return static_cast<int>(affectedColliders.size()); }
  bool Contains(const engine::Collider* collider) const;

 protected:
  bool Permanent() const { return EffectDuration < PermanentBelow; }
  HitEntity* Initiator() const { return areaInitiator.Get(); }
  bool AddCollider(engine::Collider* collider);
  bool RemoveCollider(engine::Collider* collider);

  std::vector<engine::Ref<engine::Collider>> affectedColliders;
  bool effectIsActive = false;
  std::vector<engine::Collider*> ignoreColliders;
  double activationTime = 0;
  engine::Ref<HitEntity> areaInitiator;

 private:
  void StartVisual();
  void StopVisual();
  std::vector<engine::Collider*> overlapBuffer;
};

class EffectGrowingArea : public EffectArea {
 public:
  bool DebugLog_EGArea = false;
  float MinRadius = 1;
  float MaxRadius = 1;
  float GrowPerSecond = 0;  // below 0 the area shrinks
  bool StartFromMin = true;

  void Awake() override;
  void FixedUpdate() override;
  void Activate() override;
  using EffectArea::Activate;

  // The sphere trigger's radius; the growth keeps counting from its own radius.
  void SetAreaRadius(float radius);
  float CurrentRadius() const { return currRadius; }

 protected:
  float defaultRadius = 1;
  float currRadius = 1;
  engine::Ref<engine::SphereCollider> sphereTriggerCollider;
};

class DamageOverTimeArea : public EffectGrowingArea {
 public:
  bool DebugLog_DoTArea = false;
  float TicPeriod = 1;
  float DamagePerTic = 100;
  ::DamageType DamageType = ::DamageType::Instant;

  void FixedUpdate() override;
  void Activate() override;
  using EffectArea::Activate;
  void Deactivate() override;
  void StartEffect() override {}
  void TriggerEnter(engine::Collider* other) override;
  void TriggerExit(engine::Collider* other) override;

  // Entities never damaged, such as the shooter.
  void SetIgnorable(std::span<HitEntity* const> entities);
  using EffectArea::SetIgnorable;
  bool IsAffected(const HitEntity* entity) const;
  int AffectedEntityCount() const { return static_cast<int>(affectedHitEntities.size()); }

 private:
  void DamageTic();
  void AddEntityOf(engine::Collider* collider);
  void RemoveEntityOf(engine::Collider* collider);

  std::vector<engine::Ref<HitEntity>> affectedHitEntities;
  std::vector<HitEntity*> ignoreHitEntities;
  double lastTicTime = 0;
  // Which collider brought which entity in: an entity stays listed while any
  // of its colliders is still inside.
  struct EntityCollider {
    engine::Ref<engine::Collider> collider;
    HitEntity* entity;
  };
  std::vector<EntityCollider> entityColliders;
};
