#pragma once
// Ground and water under a character or vehicle: one ray straight down every
// physics step. -1000 stands for no surface.
#include <array>
#include <vector>

#include "engine/math/Types.h"
#include "engine/physics/Queries.h"
#include "engine/physics/LayerMask.h"
#include "hero/WaterSensor.h"

class SurfaceSensor : public WaterSensor {
 public:
  static constexpr int MaxHits = 10;

  bool PSS_DebugLog = false;
  engine::LayerMask SurfaceLayerMask;
  engine::Vector3 TransformPositionOffset{0, 0, 0};
  float CheckingRayLenght = 3.0f;
  float groundHeight = defaultSurfaceHeight;

  void Init() override;
  void CheckSurface() override;

  bool AboveGround() const { return currSurfaceStatePack.AboveGround; }
  // The locomotion controller's reset puts the character back on the ground.
  void SetAboveGround(bool on) { currSurfaceStatePack.AboveGround = on; }
  float CurrGroundSurfaceHeight() const { return groundHeight; }
  const std::vector<engine::RaycastHit>& SurfaceRaycastHits() const { return surfaceRaycastHits; }

 protected:
  std::array<engine::RaycastHit, MaxHits> currentHits{};
  std::vector<engine::RaycastHit> surfaceRaycastHits = std::vector<engine::RaycastHit>(MaxHits);
};
