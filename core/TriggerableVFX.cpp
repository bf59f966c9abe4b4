/*
 * Plays and stops a list of particle systems as one group and remembers the last command in a
 * flag. Start and OnDestroy both stop the group, around the time the trigger is hooked.
 */
#include "core/TriggerableVFX.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"

ENGINE_REFLECT(TriggerableVFX, engine::Behaviour) {
  t.Field("ShowDebug", &TriggerableVFX::ShowDebug);
  t.Field("ParticleSystems", &TriggerableVFX::ParticleSystems);
  t.Method("StartParticles", &TriggerableVFX::StartParticles);
  t.Method("StopParticles", &TriggerableVFX::StopParticles);
}

void TriggerableVFX::Start() {
  // Stopping comes first, so a kind that starts its particles inside SetTriggerEvent is not
  // stopped again straight away.
  StopParticles();
  SetTriggerEvent();
}

void TriggerableVFX::OnDestroy() {
  StopParticles();
  UnsetTriggerEvent();
}

void TriggerableVFX::StartParticles() {
  playing_ = true;
  for (auto& p : ParticleSystems)
    if (engine::ParticleSystem* ps = p.Get()) ps->Play();
  if (ShowDebug) engine::log::Info("{}: particles on", gameObject()->name);
}

void TriggerableVFX::StopParticles() {
  playing_ = false;
  for (auto& p : ParticleSystems)
    if (engine::ParticleSystem* ps = p.Get()) ps->Stop();
  if (ShowDebug) engine::log::Info("{}: particles off", gameObject()->name);
}
