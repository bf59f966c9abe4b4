/*
 * Plays blood and spark bursts at a hit position. Awake collects the particle emitters below the
 * object and registers the effect as the current one of its kind; Emit then moves the object and
 * fires the emitters. Blood with templates differs: it takes a randomly picked one from the pool
 * in place of the emitters.
 */
#include "core/HitEffects.h"

#include "core/PoolManager.h"
#include "engine/math/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"

using Game::Character::Extras::BloodHitEffect;
using Game::Character::Extras::SparksHitEffect;

ENGINE_REFLECT(BaseHitEffect, engine::Behaviour) {}
ENGINE_REFLECT(BloodHitEffect, BaseHitEffect) { t.Field("BloodSFXPrefabs", &BloodHitEffect::BloodSFXPrefabs); }
ENGINE_REFLECT(SparksHitEffect, BaseHitEffect) {}

void BaseHitEffect::Awake() {
  std::vector<engine::ParticleEmitter*> found;
  gameObject()->GetComponentsInChildren(found, true);
  emmiters.clear();
  for (engine::ParticleEmitter* e : found) emmiters.emplace_back(e);
}

void BaseHitEffect::EmitAll() {
  // The references are weighed one by one at each burst, and those that no longer lead to an
  // emitter are skipped.
  for (auto& e : emmiters)
    if (engine::ParticleEmitter* emitter = e.Get()) emitter->Emit();
}

void BaseHitEffect::Emit(const engine::Vector3& position) {
  transform()->SetPosition(position);
  EmitAll();
}

namespace Game::Character::Extras {

namespace {
engine::Ref<BloodHitEffect> blood;
engine::Ref<SparksHitEffect> sparks;
}  // namespace

BloodHitEffect* BloodHitEffect::Instance() { return blood.Get(); }

void BloodHitEffect::Awake() {
  BaseHitEffect::Awake();
  // A newer effect takes over from an older one, which is why OnDestroy clears the reference only
  // when it still points to the object going away.
  blood.Reset(this);
}

void BloodHitEffect::OnDestroy() {
  if (blood.Get() == this) blood.Reset();
}

void BloodHitEffect::Emit(const engine::Vector3& position) {
  // Blood shows at every quality level for now; the low preset will skip it here.
  transform()->SetPosition(position);
  if (BloodSFXPrefabs.empty()) {
    EmitAll();
    return;
  }
  const int pick = engine::Random::Global().Range(0, static_cast<int>(BloodSFXPrefabs.size()));
  const engine::SceneObject* prefab = BloodSFXPrefabs[static_cast<size_t>(pick)].Get();
  // An unset template shows nothing for this hit; the emitters do not step in.
  if (!prefab) return;
  PoolManager* pool = PoolManager::Instance();
  engine::SceneObject* decal = pool->GetFromPool(prefab, position, engine::Quaternion(1, 0, 0, 0));
  decal->transform()->SetPosition(position);
  // The decal is handed back after 5 seconds instead of being destroyed, so that the pool can give
  // it out again.
  pool->ReturnToPoolWithDelay(decal, DestructPrefabTime);
}

SparksHitEffect* SparksHitEffect::Instance() { return sparks.Get(); }

void SparksHitEffect::Awake() {
  BaseHitEffect::Awake();
  sparks.Reset(this);
}

void SparksHitEffect::OnDestroy() {
  if (sparks.Get() == this) sparks.Reset();
}

}  // namespace Game::Character::Extras
