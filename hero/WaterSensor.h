#pragma once
// Counts the water volumes a character or vehicle is inside and remembers the
// surface height of the last one entered. The base of the other sensors.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "hero/SurfaceStatePack.h"

namespace engine {
class Collider;
}

class WaterSensor : public engine::Behaviour {
 public:
  // No surface.
  static constexpr float defaultSurfaceHeight = -1000.0f;
  // The layer number of "Water", looked up once (-1 until then).
  static inline int WaterLayerNumber = -1;

  bool DebugLog = false;
  engine::Ref<engine::Collider> sensorCollider;
  float waterHeight = defaultSurfaceHeight;
  SurfaceStatePack currSurfaceStatePack;
  int waterTriggersCount = 0;
  engine::Ref<engine::Collider> lastEnteredTrigger;
  bool gameIsStarted = false;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  virtual void Init();
  virtual void Reset();
  void FixedUpdate() override;
  virtual void CheckSurface();
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  bool AboveWater() const { return currSurfaceStatePack.AboveWater; }
  bool InWater() const { return currSurfaceStatePack.InWater; }
  float CurrWaterSurfaceHeight() const { return waterHeight; }
  const SurfaceStatePack& CurrSurfaceStatePack() const { return currSurfaceStatePack; }

 protected:
  static int WaterLayer();
};
