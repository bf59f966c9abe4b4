/*
 * Plays an explosion's sound and shows its particles at a point. Emit either takes a copy of the
 * given template from the pool and notes when it is due back, or moves this object and fires its
 * own emitters. Update hands due copies back to the pool. Awake must have run before the emitters
 * can fire or Instance() can find the object.
 */
#include "core/ExplosionSFX.h"

#include "core/PointSoundManager.h"
#include "core/PoolManager.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"

using Game::Character::Extras::ExplosionSFX;

ENGINE_REFLECT(ExplosionSFX, engine::Behaviour) {
  t.Field("PrefabDestructTime", &ExplosionSFX::PrefabDestructTime);
  t.Field("ExplosionPrefab", &ExplosionSFX::ExplosionPrefab);
}

namespace Game::Character::Extras {

namespace {
engine::Ref<ExplosionSFX> latest;
const engine::Quaternion kIdentity(1, 0, 0, 0);
}  // namespace

ExplosionSFX* ExplosionSFX::Instance() { return latest.Get(); }

void ExplosionSFX::Awake() {
  latest.Reset(this);
  std::vector<engine::ParticleEmitter*> found;
  gameObject()->GetComponentsInChildren(found, true);
  emmiters.clear();
  for (engine::ParticleEmitter* e : found) emmiters.emplace_back(e);
  // Room for 16 copies is set aside up front, so the list first has to grow at the seventeenth
  // copy out at once.
  placed_.reserve(16);
}

void ExplosionSFX::OnDestroy() {
  // An older effect being destroyed must not clear the reference to a newer one.
  if (latest.Get() == this) latest.Reset();
}

void ExplosionSFX::Update() {
  // Game time, as the pool's own delayed return: a paused game keeps the copies out.
  const double now = engine::Time::time();
  for (size_t i = 0; i < placed_.size();) {
    // An entry stays while its time lies ahead and its copy still exists; a copy destroyed
    // elsewhere is dropped from the list without a return.
    if (placed_[i].returnAt > now && placed_[i].copy) {
      ++i;
      continue;
    }
    engine::SceneObject* o = placed_[i].copy.Get();
    // The last entry fills the gap, so removal shifts nothing; i stays put because the entry moved
    // here has yet to be checked.
    placed_[i] = std::move(placed_.back());
    placed_.pop_back();
    if (o) PoolManager::Instance()->ReturnToPool(o);
  }
}

void ExplosionSFX::Emit(const engine::Vector3& position, const engine::SceneObject* explosionPrefab) {
  // With no clip given, the volume of 1 goes unused: the sound manager picks an Explosion sound.
  Emit(position, explosionPrefab, nullptr, 1);
}

void ExplosionSFX::Emit(const engine::Vector3& position, const engine::SceneObject* explosionPrefab,
                        const engine::AudioClipRef& customSound, float customVolume) {
  ExplosionPrefab.Reset(const_cast<engine::SceneObject*>(explosionPrefab));
  if (auto* sounds = GlobalComponent::PointSoundManager::Instance()) {
    if (customSound)
      sounds->PlaySoundAtPoint(position, customSound, customVolume);
    else
      sounds->PlaySoundAtPoint(position, GlobalComponent::TypeOfSound::Explosion);
  }
  if (explosionPrefab) {
    PoolManager* pool = PoolManager::Instance();
    engine::SceneObject* copy = pool->GetFromPool(explosionPrefab, position, kIdentity);
    copy->transform()->SetPosition(position);
    // A copy placed at 10 s with the default 3 s is due at 13 s; changing PrefabDestructTime later
    // affects only new copies.
    placed_.push_back({engine::Ref<engine::SceneObject>(copy), engine::Time::time() + PrefabDestructTime});
    return;
  }
  transform()->SetPosition(position);
  for (auto& e : emmiters)
    if (engine::ParticleEmitter* emitter = e.Get()) emitter->Emit();
}

}  // namespace Game::Character::Extras
