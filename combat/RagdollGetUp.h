#pragma once
// What a lying ragdoll's entities need of the get-up controller on the same
// body (which sits with the hero's code): whose body it is, its state, and the
// calls that let it rise, fall back, sink or be handed back. Found with
// GetComponent on the object of the ragdoll's status.
#include "combat/Defence.h"
#include "combat/RagdollMark.h"
#include "engine/object/SceneObject.h"
#include "player/Faction.h"

class HitEntity;

enum class RagdollState : int { Animated = 0, Ragdolled = 1, BlendToAnim = 2 };

class RagdollGetUp {
 public:
  virtual ~RagdollGetUp() = default;
  // Binds the controller to a fresh ragdoll standing in for rootObject (the
  // living character's object), which lends the body its health, defence and faction.
  virtual void Init(engine::SceneObject* rootObject, float maxHp, float currentHp, const ::Defence& newDefence,
                    ::Faction newFaction) = 0;
  // The living character's entity the body stands for, else null.
  virtual HitEntity* OriginHitEntity() const = 0;
  virtual RagdollState State() const = 0;
  // true: the body is at rest and starts blending back to the animation;
  // false: a rising body goes back to physics.
  virtual void SetRagdollWakeUpStatus(bool wakeUp) = 0;
  // Called while the body still moves (forces a long-lying hero up).
  virtual void TryWakeup() = 0;
  // A hit on the body: the hero loses that much health, an NPC's rising body falls back.
  virtual void OnHealthChange(float damage) = 0;
  // Hands the body back to its pool, the living object alive or dead.
  virtual void DeInitRagdoll(bool mainObjectDead, bool callOnDieEvent, bool instantly, int isBug) = 0;
  // The body reached drowning depth: NPC bodies start sinking.
  virtual void Drowning(float waterDepth) = 0;

  // Marks a dead body's bone so blasts push it; an object keeps one mark.
  static void SetupRagdollMark(engine::SceneObject* object) {
    if (object && !object->GetComponent<RagdollMark>()) object->AddComponent<RagdollMark>();
  }
};

// The living side of a body that is not the hero (a street NPC's status, a
// ragdollable enemy): how long its body stays once the character died.
class RagdollOwner {
 public:
  virtual ~RagdollOwner() = default;
  virtual float RagdollDestroyTime() const = 0;
};

// A water sensor that drowns the entity it was set up with.
class EntityWaterSensor {
 public:
  virtual ~EntityWaterSensor() = default;
  virtual void InitFor(HitEntity* entity) = 0;
};
