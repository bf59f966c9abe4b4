#pragma once
// The get-up controller a knocked-down character's ragdoll carries: bound to
// the living object when the ragdoll replaces it.
#include "combat/Defence.h"
#include "core/Multicast.h"
#include "combat/RagdollGetUp.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "player/Faction.h"

class RagdollWakeUper : public engine::Behaviour {
 public:
  RagdollState CurrentState = RagdollState::Animated;

  // Binds the controller to a fresh ragdoll standing in for root.
  void Init(engine::SceneObject* root, float maxHealth, float currentHealth, const ::Defence& defence,
            ::Faction faction);

  engine::SceneObject* OriginObject() const { return origin.Get(); }
  float MaxHealth() const { return maxHealth; }
  float CurrentHealth() const { return currentHealth; }
  const ::Defence& OriginDefence() const { return defence; }
  ::Faction OriginFaction() const { return faction; }

 private:
  engine::Ref<engine::SceneObject> origin;
  float maxHealth = 0, currentHealth = 0;
  ::Defence defence;
  ::Faction faction = ::Faction::NoneFaction;
};
