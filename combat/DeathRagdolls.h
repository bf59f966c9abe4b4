#pragma once
// The death manager's ragdoll templates, as the damage code sees them: the
// manager sits above combat and registers itself while enabled.
#include "combat/DamageType.h"

namespace engine {
class SceneObject;
}

class DeathRagdollSource {
 public:
  virtual ~DeathRagdollSource() = default;
  virtual engine::SceneObject* GetSpecificRagdoll(DamageType lastDamageType) const = 0;
  static DeathRagdollSource* Instance() { return instance_; }
  static void SetInstance(DeathRagdollSource* source) { instance_ = source; }

 private:
  static inline DeathRagdollSource* instance_ = nullptr;
};
