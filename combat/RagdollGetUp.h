#pragma once
// What a lying ragdoll's entities need of the get-up controller on the same
// body (which sits with the hero's code): whose body it is, its state, and the
// calls that let it rise, fall back, sink or be handed back. Found with
// GetComponent on the ragdoll's root.

class HitEntity;

enum class RagdollState : int { Animated = 0, Ragdolled = 1, BlendToAnim = 2 };

class RagdollGetUp {
 public:
  virtual ~RagdollGetUp() = default;
  // The living character's entity the body stands for, else null.
  virtual HitEntity* OriginHitEntity() const = 0;
  virtual RagdollState State() const = 0;
  // true: the body is at rest and starts blending back to the animation.
  virtual void SetRagdollWakeUpStatus(bool wakeUp) = 0;
  // Called while the body still moves (forces a long-lying hero up).
  virtual void TryWakeup() = 0;
  // A hit on the body: the hero loses that much health, an NPC's rising body falls back.
  virtual void OnHealthChange(float damage) = 0;
  // Hands the body back to its pool, the living object alive or dead.
  virtual void DeInitRagdoll(bool mainObjectDead, bool callOnDieEvent, bool instantly, int isBug) = 0;
  // The body reached drowning depth: NPC bodies start sinking.
  virtual void Drowning(float waterDepth) = 0;
};

// A water sensor that drowns the entity it was set up with.
class EntityWaterSensor {
 public:
  virtual ~EntityWaterSensor() = default;
  virtual void InitFor(HitEntity* entity) = 0;
};
