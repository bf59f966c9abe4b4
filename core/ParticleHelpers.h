#pragma once
// Small helpers for the older always-on particle emitters: a fade-out of the
// emission after a delay, emission that follows the object's enabling, and an
// object that switches itself off a while after it was switched on.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class ParticleEmitter;
}

namespace Game::Particles {

class FadeOutParticles : public engine::Behaviour {
 public:
  float DelayBeforeFade = 0;
  float StartedFadeProgress = 1;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  engine::Ref<engine::ParticleEmitter> emitter_;
  float minEmission_ = 0, maxEmission_ = 0;
  float delayTimer = 0, fadeOutProgress = 0;
};

class EmitOnEnable : public engine::Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::ParticleEmitter> emitter_;
};

class DelayedDisableObject : public engine::Behaviour {
 public:
  float Delay = 1;

  void OnEnable() override;
  void Update() override;

 private:
  float delayTimer = 0;
};

}  // namespace Game::Particles
