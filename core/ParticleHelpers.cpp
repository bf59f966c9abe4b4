/*
 * Switches particle emission and whole objects on and off from the enable and update calls of
 * three independent components. The two emitter components look their emitter up in Awake and do
 * nothing when there is none.
 */
#include "core/ParticleHelpers.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"

using Game::Particles::DelayedDisableObject;
using Game::Particles::EmitOnEnable;
using Game::Particles::FadeOutParticles;

ENGINE_REFLECT(FadeOutParticles, engine::Behaviour) {
  t.Field("DelayBeforeFade", &FadeOutParticles::DelayBeforeFade);
  t.Field("StartedFadeProgress", &FadeOutParticles::StartedFadeProgress);
}
ENGINE_REFLECT(EmitOnEnable, engine::Behaviour) {}
ENGINE_REFLECT(DelayedDisableObject, engine::Behaviour) { t.Field("Delay", &DelayedDisableObject::Delay); }

namespace Game::Particles {

void FadeOutParticles::Awake() {
  emitter_.Reset(GetComponent<engine::ParticleEmitter>());
  // The emitter's own rates are read once, before Update overwrites them; OnEnable restores them
  // from these copies.
  if (engine::ParticleEmitter* e = emitter_.Get()) {
    minEmission_ = e->minEmission;
    maxEmission_ = e->maxEmission;
  }
}

void FadeOutParticles::OnEnable() {
  delayTimer = DelayBeforeFade;
  fadeOutProgress = StartedFadeProgress;
  if (engine::ParticleEmitter* e = emitter_.Get()) {
    e->minEmission = minEmission_;
    e->maxEmission = maxEmission_;
    e->emit = true;
  }
}

void FadeOutParticles::Update() {
  engine::ParticleEmitter* e = emitter_.Get();
  if (!e || !e->emit) return;
  const float dt = engine::Time::deltaTime();
  // The update that uses up the delay still returns, so the fade starts on the following one.
  if (delayTimer > 0) {
    delayTimer -= dt;
    return;
  }
  // The progress is a plain factor: with rates of 10 to 20 and a progress of 0.5 the emitter gets
  // 5 to 10. At zero or below, emit goes off and the check at the top skips the work.
  e->minEmission = minEmission_ * fadeOutProgress;
  e->maxEmission = maxEmission_ * fadeOutProgress;
  fadeOutProgress -= dt;
  if (fadeOutProgress <= 0) e->emit = false;
}

void EmitOnEnable::Awake() { emitter_.Reset(GetComponent<engine::ParticleEmitter>()); }

void EmitOnEnable::OnEnable() {
  if (engine::ParticleEmitter* e = emitter_.Get()) e->emit = true;
}

void EmitOnEnable::OnDisable() {
  if (engine::ParticleEmitter* e = emitter_.Get()) e->emit = false;
}

// Reloaded at every enable, so an object switched on again gets its full delay.
void DelayedDisableObject::OnEnable() { delayTimer = Delay; }

void DelayedDisableObject::Update() {
  delayTimer -= engine::Time::deltaTime();
  if (delayTimer <= 0) gameObject()->SetActive(false);
}

}  // namespace Game::Particles
