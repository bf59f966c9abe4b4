#pragma once
// Timed effects. StartEffect runs the effect for EffectDuration seconds of game
// time (0: until StopEffect); starting it again while it runs restarts the
// clock, or, when StackableDuration, adds another duration to the stop time.
// Buffs and effect areas build on it; the two kinds here switch particle
// systems or whole objects on and off.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class ParticleSystem;
class SceneObject;
}  // namespace engine

class BaseFX : public engine::Behaviour {
 public:
  bool DebugLog = false;
  float EffectDuration = 5;
  bool StackableDuration = false;

  bool IsActive() const { return effectIsActive; }
  // Game time at which it stops; 0 when not scheduled.
  float TimeToStop() const { return timeToStop; }

  void FixedUpdate() override;
  virtual void StartEffect();
  virtual void StopEffect();
  virtual void ActivateFX() {}
  virtual void DeactivateFX() {}
  // The stop test of the physics step.
  void CheckAutoStop();

 protected:
  float activationTime = 0;
  int currStacks = 0;
  bool effectIsActive = false;
  float timeToStop = 0;
};

class BaseParticlesVFX : public BaseFX {
 public:
  bool DebugLog_BaseParticlesVFX = false;
  std::vector<engine::Ref<engine::ParticleSystem>> ParticleEffects;

  void StartEffect() override;
  void StopEffect() override;
  void ActivateFX() override;
  void DeactivateFX() override;
};

class BaseSceneObjectsVFX : public BaseFX {
 public:
  bool DebugLog_BaseSceneObjectsVFX = false;
  std::vector<engine::Ref<engine::SceneObject>> SceneObjects;

  void StartEffect() override;
  void StopEffect() override;
  void ActivateFX() override;
  void DeactivateFX() override;
};
