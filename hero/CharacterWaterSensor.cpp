/*
 * Watches how deep a body is and drowns its entity past a set depth. The surface is checked on
 * every physics step, while the drowning test and the splashes run on the slower timer. Init names
 * the entity; until then the slow check does nothing.
 */
#include "hero/CharacterWaterSensor.h"

#include "combat/HitEntity.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"

ENGINE_REFLECT(CharacterWaterSensor, WaterSensor) {
  t.Field("CWS_DebugLog", &CharacterWaterSensor::CWS_DebugLog);
  t.Field("WaterEffect", &CharacterWaterSensor::WaterEffect);
  t.Field("DepthForDrowning", &CharacterWaterSensor::DepthForDrowning);
  t.Field("DrowningDamageMult", &CharacterWaterSensor::DrowningDamageMult);
}

void CharacterWaterSensor::Awake() {
  WaterSensor::Awake();
  // Created here, so Awake must run before the first FixedUpdate, which dereferences it.
  slowUpdateProc.emplace([this] { SlowUpdate(); }, slowUpdateTime);
  if (engine::ParticleSystem* splash = WaterEffect.Get()) splash->emissionEnabled = false;
}

void CharacterWaterSensor::FixedUpdate() {
  WaterSensor::CheckSurface();
  slowUpdateProc->ProceedOnFixedUpdate();
}

void CharacterWaterSensor::Init(HitEntity* hitEntity) { currentHitEntity = hitEntity; }

void CharacterWaterSensor::SlowUpdate() {
  HitEntity* entity = currentHitEntity.Get();
  if (!entity) return;
  const float height = transform()->position().y;
  // With the surface at 10 and a depth of 1.6, drowning starts at a height of 8.4 or lower.
  if (height + DepthForDrowning <= waterHeight) {
    if (CWS_DebugLog) engine::log::Info("{} drowns at depth {}", gameObject()->name, waterHeight - height);
    entity->Drowning(waterHeight - DepthForDrowning, 1.0f);
  } else {
    entity->IsInWater = false;
  }
  // The splashes are on from SplashDepth downward: at surface 10, from 9.8.
  if (engine::ParticleSystem* splash = WaterEffect.Get()) splash->emissionEnabled = height + SplashDepth <= waterHeight;
}
