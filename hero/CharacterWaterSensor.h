#pragma once
// The water sensor of NPC bodies and ragdolls: drowns its entity while it is
// deeper under the surface than DepthForDrowning, checked every 0.25 s.
#include <optional>

#include "combat/RagdollGetUp.h"
#include "core/SlowUpdateProc.h"
#include "hero/WaterSensor.h"

class HitEntity;
namespace engine {
class ParticleSystem;
}

class CharacterWaterSensor : public WaterSensor, public EntityWaterSensor {
 public:
  static constexpr float slowUpdateTime = 0.25f;

  // The splashes only show above this depth.
  static constexpr float SplashDepth = 0.2f;

  bool CWS_DebugLog = false;
  engine::Ref<engine::ParticleSystem> WaterEffect;
  float DepthForDrowning = 1.6f;
  float DrowningDamageMult = 1.0f;
  engine::Ref<HitEntity> currentHitEntity;

  void Awake() override;
  void FixedUpdate() override;
  // The sensor's own set-up stays callable beside the one that names the entity.
  using WaterSensor::Init;
  void Init(HitEntity* hitEntity);
  void InitFor(HitEntity* entity) override { Init(entity); }

 private:
  void SlowUpdate();
  std::optional<SlowUpdateProc> slowUpdateProc;
};
