#pragma once
// The look of an effect area: a set of particle systems scaled with the
// area's radius, following a sphere collider when one is given, else growing
// on its own between two radii.
#include <vector>

#include "core/BaseFX.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
class ParticleSystem;
class SphereCollider;
}  // namespace engine

class AreaVFX : public BaseFX {
 public:
  bool DebugLog_AreaVFX = false;
  std::vector<engine::Ref<engine::SceneObject>> ParticleObjects;  // those that carry a particle system count
  engine::Vector3 ScaleMultiplier{1, 1, 1};
  engine::Ref<engine::SphereCollider> SampleCollider;
  float MinRadius = 1;
  float MaxRadius = 1;
  float GrowPerSecond = 0;
  bool StartFromMin = true;

  AreaVFX() { EffectDuration = 5; }
  void Start() override;
  void FixedUpdate() override;
  void ActivateFX() override;
  void DeactivateFX() override;
  // Stops the systems and clears their particles.
  void StopAndClear();
  // Scales every system's object for a radius: the multiplier's component times
  // the radius, or 1 where the component is 0.
  void SetAreaRadius(float radius);

  float defaultRadius = 1;
  float currRadius = 1;
  const std::vector<engine::Ref<engine::ParticleSystem>>& particleSystems() const { return particleSystems_; }

 private:
  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems_;
};
