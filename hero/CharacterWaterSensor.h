#pragma once
// The water sensor of NPC bodies and ragdolls: drowns its entity while it is
// deeper under the surface than DepthForDrowning, checked every 0.25 s.
#include <optional>

#include "core/SlowUpdateProc.h"
#include "hero/WaterSensor.h"

class HitEntity;

class CharacterWaterSensor : public WaterSensor {
 public:
  static constexpr float slowUpdateTime = 0.25f;

  bool CWS_DebugLog = false;
  float DepthForDrowning = 1.6f;
  float DrowningDamageMult = 1.0f;
  engine::Ref<HitEntity> currentHitEntity;

  void Awake() override;
  void FixedUpdate() override;
  void Init(HitEntity* hitEntity);

 private:
  void SlowUpdate();
  std::optional<SlowUpdateProc> slowUpdateProc;
};
