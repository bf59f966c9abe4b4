/*
 * Runs timed effects off one stop time that FixedUpdate checks while the effect is active.
 * StartEffect sets that time and StopEffect clears it to 0; the two derived kinds add ActivateFX
 * and DeactivateFX to switch their particles or objects. Since the check calls the virtual
 * StopEffect, a timed end also switches those off.
 */
#include "core/BaseFX.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(BaseFX, engine::Behaviour) {
  t.Field("DebugLog", &BaseFX::DebugLog);
  t.Field("EffectDuration", &BaseFX::EffectDuration);
  t.Field("StackableDuration", &BaseFX::StackableDuration);
  t.Method("StartEffect", &BaseFX::StartEffect);
  t.Method("StopEffect", &BaseFX::StopEffect);
}
ENGINE_REFLECT(BaseParticlesVFX, BaseFX) {
  t.Field("DebugLog_BaseParticlesVFX", &BaseParticlesVFX::DebugLog_BaseParticlesVFX);
  t.Field("ParticleEffects", &BaseParticlesVFX::ParticleEffects);
}
ENGINE_REFLECT(BaseSceneObjectsVFX, BaseFX) {
  t.Field("DebugLog_BaseSceneObjectsVFX", &BaseSceneObjectsVFX::DebugLog_BaseSceneObjectsVFX);
  t.Field("SceneObjects", &BaseSceneObjectsVFX::SceneObjects);
}

namespace {
float Now() { return static_cast<float>(engine::Time::time()); }
}  // namespace

void BaseFX::StartEffect() {
  effectIsActive = true;
  // A stop time of 0 means not scheduled, so stacking then counts from now. With a duration of 5,
  // a start at 10 gives 15; a second start at 12 gives 20 when stacking and 17 when not.
  if (timeToStop == 0) timeToStop = Now();
  timeToStop = (StackableDuration ? timeToStop : Now()) + EffectDuration;
  if (DebugLog) engine::log::Info("{}: effect on until {}", gameObject()->name, timeToStop);
}

void BaseFX::StopEffect() {
  effectIsActive = false;
  timeToStop = 0;
  if (DebugLog) engine::log::Info("{}: effect off", gameObject()->name);
}

void BaseFX::FixedUpdate() {
  if (effectIsActive) CheckAutoStop();
}

void BaseFX::CheckAutoStop() {
  // An effect with a duration of 0 is not stopped here and runs until StopEffect is called.
  if (EffectDuration != 0 && timeToStop != 0 && Now() >= timeToStop) StopEffect();
}

void BaseParticlesVFX::StartEffect() {
  BaseFX::StartEffect();
  ActivateFX();
}

void BaseParticlesVFX::StopEffect() {
  // Resets the fields itself instead of calling BaseFX::StopEffect, so the base's "effect off"
  // line is not logged for this kind.
  timeToStop = 0;
  effectIsActive = false;
  DeactivateFX();
}

void BaseParticlesVFX::ActivateFX() {
  for (auto& p : ParticleEffects)
    if (engine::ParticleSystem* ps = p.Get()) ps->Play();
  if (DebugLog_BaseParticlesVFX) engine::log::Info("{}: particles on", gameObject()->name);
}

void BaseParticlesVFX::DeactivateFX() {
  for (auto& p : ParticleEffects)
    if (engine::ParticleSystem* ps = p.Get()) ps->Stop();
  if (DebugLog_BaseParticlesVFX) engine::log::Info("{}: particles off", gameObject()->name);
}

void BaseSceneObjectsVFX::StartEffect() {
  ActivateFX();
  BaseFX::StartEffect();
}

void BaseSceneObjectsVFX::StopEffect() {
  DeactivateFX();
  // The base is not called here either, so a field added to the base's stop must be reset here
  // too.
  timeToStop = 0;
  effectIsActive = false;
}

void BaseSceneObjectsVFX::ActivateFX() {
  for (auto& o : SceneObjects)
    if (engine::SceneObject* so = o.Get()) so->SetActive(true);
  if (DebugLog_BaseSceneObjectsVFX) engine::log::Info("{}: objects on", gameObject()->name);
}

void BaseSceneObjectsVFX::DeactivateFX() {
  for (auto& o : SceneObjects)
    if (engine::SceneObject* so = o.Get()) so->SetActive(false);
  if (DebugLog_BaseSceneObjectsVFX) engine::log::Info("{}: objects off", gameObject()->name);
}
