/*
 * Sets the sky's rotation from the total game time at each physics step, so no angle is
 * accumulated.
 */
#include "core/SkyboxRotate.h"

#include "engine/reflect/Registry.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(SkyboxRotate, engine::Behaviour) {}

void SkyboxRotate::FixedUpdate() {
  engine::RenderSettings::Sky().SetFloat("_Rotation", static_cast<float>(engine::Time::time()) * DegreesPerSecond);
}
