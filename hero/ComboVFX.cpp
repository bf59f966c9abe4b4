/*
 * Switches the particles and trails of a combo effect on and off, with each override running the
 * inherited step before its own additions.
 */
#include "hero/ComboVFX.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

ENGINE_REFLECT(BaseComboVFX, BaseParticlesVFX) {
  t.Field("DebugLog_BaseComboVFX", &BaseComboVFX::DebugLog_BaseComboVFX);
  t.Field("OneshotParticles", &BaseComboVFX::OneshotParticles);
}
ENGINE_REFLECT(TrailedComboVFX, BaseComboVFX) {
  t.Field("DebugLog_TrailedComboVFX", &TrailedComboVFX::DebugLog_TrailedComboVFX);
  t.Field("Trails", &TrailedComboVFX::Trails);
}

void BaseComboVFX::ActivateFX() {
  BaseParticlesVFX::ActivateFX();
  // Empty slots in the list are skipped, so an unassigned entry does not stop the others.
  for (auto& ref : OneshotParticles)
    if (engine::ParticleSystem* p = ref.Get()) p->Emit(1);
  if (DebugLog_BaseComboVFX) engine::log::Info("{}: combo effect on", gameObject()->name);
}

void TrailedComboVFX::ActivateFX() {
  BaseComboVFX::ActivateFX();
  for (auto& ref : Trails)
    if (engine::TrailRenderer* t = ref.Get()) t->gameObject()->SetActive(true);
}

void TrailedComboVFX::DeactivateFX() {
  // BaseComboVFX has no DeactivateFX of its own, so the call goes straight to its parent; the
  // one-shot systems get no step of their own here.
  BaseParticlesVFX::DeactivateFX();
  for (auto& ref : Trails)
    if (engine::TrailRenderer* t = ref.Get()) t->gameObject()->SetActive(false);
  if (DebugLog_TrailedComboVFX) engine::log::Info("{}: combo effect off", gameObject()->name);
}
