#pragma once
// The hit entity of pooled objects that blow up where they die: the blast is
// credited to the killer, spares the dying object, and the object goes back
// to its pool in the same call.
#include "combat/HitEntity.h"
#include "core/IInitable.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"

namespace Game::Effects {
class Explosion;
}

namespace Qelvar::Entity {

class EffectDyingHitEntity : public HitEntity, public IInitable {
 public:
  engine::Ref<engine::SceneObject> m_DeadEffectPrefab;  // an explosion template, optional
  engine::Vector3 m_Offset{0, 0, 0};                    // world axes, from the entity's position

  void Init() override;
  void DeInit() override {}
  void OnDie() override;

  Game::Effects::Explosion* DeadEffect() const { return m_DeadEffect.Get(); }

 private:
  engine::Ref<Game::Effects::Explosion> m_DeadEffect;
};

}  // namespace Qelvar::Entity

using Qelvar::Entity::EffectDyingHitEntity;
