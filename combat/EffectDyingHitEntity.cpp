/*
 * Runs the base death step first, then takes an explosion from the pool at the offset position and
 * triggers it, and finally pools or deactivates the object itself. Init has to run on each reuse,
 * because it clears Dead and refills health.
 */
#include "combat/EffectDyingHitEntity.h"

#include "combat/Explosion.h"
#include "core/PoolManager.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(EffectDyingHitEntity, HitEntity) {
  t.Field("m_DeadEffectPrefab", &EffectDyingHitEntity::m_DeadEffectPrefab);
  t.Field("m_Offset", &EffectDyingHitEntity::m_Offset);
  t.Method("Init", &EffectDyingHitEntity::Init);
}

namespace Qelvar::Entity {

void EffectDyingHitEntity::Init() { Initialization(true); }

void EffectDyingHitEntity::OnDie() {
  // The base call below sets Dead, so a repeated call stops here instead of starting another blast
  // and returning the object twice.
  if (Dead) return;
  HitEntity::OnDie();
  PoolManager* pool = PoolManager::Instance();
  if (engine::SceneObject* prefab = m_DeadEffectPrefab.Get()) {
    const engine::Transform* own = transform();
    engine::SceneObject* blast = pool->GetFromPool(prefab, own->position() + m_Offset, own->rotation());
    Explosion* explosion = blast ? blast->GetComponent<Explosion>() : nullptr;
    m_DeadEffect.Reset(explosion);
    if (explosion) {
      engine::SceneObject* spared[] = {gameObject()};
      explosion->Init(LastHitOwner.Get(), spared);
    }
  }
  // An object placed in the scene rather than taken from a pool simply stays gone.
  if (!pool->ReturnToPool(gameObject())) gameObject()->SetActive(false);
}

}  // namespace Qelvar::Entity
