/*
 * Scales a set of particle systems to the radius of an area. Start picks the starting radius,
 * gathers the systems and applies the first scale; while the effect is active, each fixed step
 * takes the radius from the sample collider or grows it, then scales again.
 */
#include "combat/AreaVFX.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(AreaVFX, BaseFX) {
  t.Field("DebugLog_AreaVFX", &AreaVFX::DebugLog_AreaVFX);
  t.Field("ParticleObjects", &AreaVFX::ParticleObjects);
  t.Field("ScaleMultiplier", &AreaVFX::ScaleMultiplier);
  t.Field("SampleCollider", &AreaVFX::SampleCollider);
  t.Field("MinRadius", &AreaVFX::MinRadius);
  t.Field("MaxRadius", &AreaVFX::MaxRadius);
  t.Field("GrowPerSecond", &AreaVFX::GrowPerSecond);
  t.Field("StartFromMin", &AreaVFX::StartFromMin);
  t.Field("currRadius", &AreaVFX::currRadius);
}

void AreaVFX::Start() {
  if (engine::SphereCollider* sample = SampleCollider.Get())
    defaultRadius = sample->radius;
  else
    defaultRadius = StartFromMin ? MinRadius : MaxRadius;
  currRadius = defaultRadius;
  // Emptied first, so that another Start doesn't list the same systems twice.
  particleSystems_.clear();
  particleSystems_.reserve(10);
  for (auto& o : ParticleObjects)
    if (engine::SceneObject* so = o.Get())
      if (auto* ps = so->GetComponent<engine::ParticleSystem>()) particleSystems_.emplace_back(ps);
  if (DebugLog_AreaVFX) engine::log::Info("AreaVFX {} started", gameObject()->name);
  SetAreaRadius(currRadius);
  effectIsActive = true;
}

void AreaVFX::FixedUpdate() {
  if (!effectIsActive) return;
  CheckAutoStop();
  // CheckAutoStop may have ended the effect, in which case the scale must not change any more.
  if (!effectIsActive) return;
  if (engine::SphereCollider* sample = SampleCollider.Get()) {
    currRadius = sample->radius;
  } else if (GrowPerSecond != 0 && MinRadius <= currRadius && currRadius <= MaxRadius) {
    // Tested before the change: the radius may end one step beyond the limit and stay there.
    currRadius += GrowPerSecond * engine::Time::fixedDeltaTime();
  } else {
    // At 2 per second, steps of 0.02 s and a maximum of 5, a radius of 4.98 grows to 5.02; later
    // steps end here until ActivateFX resets it.
    return;
  }
  SetAreaRadius(currRadius);
}

void AreaVFX::SetAreaRadius(float radius) {
  // A multiplier of (2, 0, 1) at radius 3 gives a scale of (6, 1, 3).
  const engine::Vector3 scale(ScaleMultiplier.x != 0 ? ScaleMultiplier.x * radius : 1.f,
                              ScaleMultiplier.y != 0 ? ScaleMultiplier.y * radius : 1.f,
                              ScaleMultiplier.z != 0 ? ScaleMultiplier.z * radius : 1.f);
  for (auto& p : particleSystems_)
    if (engine::ParticleSystem* ps = p.Get()) ps->transform()->SetLocalScale(scale);
}

void AreaVFX::ActivateFX() {
  currRadius = defaultRadius;
  SetAreaRadius(currRadius);
}

void AreaVFX::DeactivateFX() {
  // Unlike StopAndClear, this leaves the particles already emitted to live out their time.
  for (auto& p : particleSystems_)
    if (engine::ParticleSystem* ps = p.Get()) ps->Stop(true, false);
}

void AreaVFX::StopAndClear() {
  for (auto& p : particleSystems_)
    if (engine::ParticleSystem* ps = p.Get()) ps->Stop(true, true);
}
