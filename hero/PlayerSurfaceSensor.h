#pragma once
// The hero's own surface sensor, which the locomotion controller stands on. It
// also tells the camera's underwater look where the water surface is.
#include "engine/object/Object.h"
#include "hero/SurfaceSensor.h"

namespace Game::GlobalComponent {
class UnderwaterEffect;
}

class PlayerSurfaceSensor : public SurfaceSensor {
 public:
  void Awake() override;
  void Start() override;
  void CheckSurface() override;

 private:
  engine::Ref<Game::GlobalComponent::UnderwaterEffect> underwaterEffect;
};
