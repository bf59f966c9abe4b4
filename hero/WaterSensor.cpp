/*
 * Derives InWater from trigger events. Entering and leaving colliders on the water layer changes a
 * counter, and FixedUpdate turns it into the state through CheckSurface, which derived sensors
 * extend. Reset returns the counter, the state and the height to their empty values.
 */
#include "hero/WaterSensor.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(WaterSensor, engine::Behaviour) {
  t.Field("DebugLog", &WaterSensor::DebugLog);
  t.Field("sensorCollider", &WaterSensor::sensorCollider);
  t.Method("Init", &WaterSensor::Init);
  t.Method("Reset", &WaterSensor::Reset);
}

int WaterSensor::WaterLayer() {
  if (WaterLayerNumber == -1) WaterLayerNumber = engine::Layers::NameToLayer("Water");
  return WaterLayerNumber;
}

void WaterSensor::Awake() {
  WaterLayer();
  // A collider assigned in the data is kept; otherwise the object's own is used.
  if (!sensorCollider) sensorCollider = GetComponent<engine::Collider>();
}

void WaterSensor::Start() { gameIsStarted = true; }

void WaterSensor::OnEnable() {
  if (DebugLog) engine::log::Info("Сенсор воды проснулся.");
}

void WaterSensor::Init() {}

void WaterSensor::Reset() {
  waterTriggersCount = 0;
  lastEnteredTrigger.Reset();
  currSurfaceStatePack = SurfaceStatePack();
  waterHeight = defaultSurfaceHeight;
}

void WaterSensor::FixedUpdate() { CheckSurface(); }

// A count rather than a flag, so overlapping volumes work: after entering two and leaving one, the
// count is 1 and InWater stays true.
void WaterSensor::CheckSurface() { currSurfaceStatePack.InWater = waterTriggersCount > 0; }

void WaterSensor::OnTriggerEnter(engine::Collider* other) {
  if (!other || WaterLayer() < 0 || other->gameObject()->layer() != WaterLayer()) return;
  // Several of our colliders may report the same volume: it counts once.
  if (other == lastEnteredTrigger.Get()) return;
  // The surface is taken to be at the height of the volume's transform, not at the top of its
  // collider.
  waterHeight = other->transform()->position().y;
  lastEnteredTrigger = other;
  ++waterTriggersCount;
  if (DebugLog) engine::log::Info("Вошел в триггер: {} {}", waterTriggersCount, other->gameObject()->name);
}

void WaterSensor::OnTriggerExit(engine::Collider* other) {
  if (!other || WaterLayer() < 0 || other->gameObject()->layer() != WaterLayer()) return;
  if (other == lastEnteredTrigger.Get()) lastEnteredTrigger.Reset();
  // Held at zero, since an exit can arrive after Reset has already cleared the count.
  waterTriggersCount = std::max(waterTriggersCount - 1, 0);
  if (DebugLog) engine::log::Info("Вышел из триггера: {}", waterTriggersCount);
}
