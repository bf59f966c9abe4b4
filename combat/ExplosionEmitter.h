#pragma once
// The sound and particles of a blast. The scene's explosion effect installs
// itself here and every blast asks it, so a blast never needs the effect's class.
#include "engine/math/Types.h"

namespace engine {
class SceneObject;
}

class ExplosionEmitter {
 public:
  virtual ~ExplosionEmitter() = default;
  // Plays the explosion sound at the point and shows the particle template there.
  virtual void Emit(const engine::Vector3& position, const engine::SceneObject* fxTemplate) = 0;

  // The installed emitter, or null.
  static ExplosionEmitter* Installed();
  static void Install(ExplosionEmitter* emitter);
  // Only the emitter that is installed takes itself out.
  static void Uninstall(const ExplosionEmitter* emitter);
};
