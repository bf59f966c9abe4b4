#include "hero/PlayerSurfaceSensor.h"

#include "core/UnderwaterEffect.h"
#include "engine/reflect/Registry.h"

using Game::GlobalComponent::UnderwaterEffect;

ENGINE_REFLECT(PlayerSurfaceSensor, SurfaceSensor) {}

void PlayerSurfaceSensor::Awake() {
  SurfaceSensor::Awake();
  underwaterEffect.Reset(UnderwaterEffect::Instance());
}

void PlayerSurfaceSensor::Start() {
  SurfaceSensor::Start();
  // The hero may be made before the scene's effect object.
  if (!underwaterEffect) underwaterEffect.Reset(UnderwaterEffect::Instance());
}

void PlayerSurfaceSensor::CheckSurface() {
  SurfaceSensor::CheckSurface();
  if (UnderwaterEffect* effect = underwaterEffect.Get())
    if (AboveWater() || InWater()) effect->SetDepth(waterHeight);
}
