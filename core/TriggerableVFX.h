#pragma once
// Particle systems that something else switches on and off. They are stopped
// before the first frame and again when the object goes; kinds below hook
// SetTriggerEvent / UnsetTriggerEvent to the events that drive them.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class ParticleSystem;
}

class TriggerableVFX : public engine::Behaviour {
 public:
  bool ShowDebug = false;
  std::vector<engine::Ref<engine::ParticleSystem>> ParticleSystems;

  void Start() override;
  void OnDestroy() override;
  virtual void SetTriggerEvent() {}
  virtual void UnsetTriggerEvent() {}

  void StartParticles();
  void StopParticles();
  bool Playing() const { return playing_; }

 private:
  bool playing_ = false;
};
