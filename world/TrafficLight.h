#pragma once
// One set of traffic lights at a crossing. Each colour switches its lamps and,
// for the stopping colours, the invisible stop boxes that traffic treats as an
// obstacle. The light walks its colour list back and forth (red, yellow, green,
// yellow, red, ...) locked to the game clock: every light with the same timing
// shows the same colour at the same moment, and one with the opposite RedFirst
// shows the other end of the cycle, which is how the two directions of a
// crossing alternate. A light switched back on by the sector streaming picks up
// the colour of the clock again.
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"

enum class TrafficLightColor { None = -1, Red = 0, Yellow = 1, Green = 2 };

struct LightObjects {
  TrafficLightColor TrafficLight = TrafficLightColor::Red;
  float ActiveTime = 0;  // seconds
  std::vector<engine::Ref<engine::SceneObject>> Objects;  // shown while the colour is lit

  static void Reflect(engine::reflect::FieldList<LightObjects>& l);
};

class TrafficLight : public engine::Behaviour {
 public:
  static constexpr const char* TrafficObstaclesLayerName = "TrafficPseudoObstacles";
  static inline bool IsDebug = false;

  // Fields, in data order.
  bool RedFirst = false;  // which end of the list the even half-cycles start from
  std::vector<LightObjects> LightAndObjects;  // entry i holds colour i (red, yellow, green)

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

  void ActivateLight(TrafficLightColor color);
  void SetLightObjectsStatus(TrafficLightColor color, bool activate);
  void SetLightObjectsStatus(TrafficLightColor color, bool activate, float& signalLength);
  TrafficLightColor CalculateCurrentColor(float phaseTime, bool evenCycle, float& signalLength,
                                          bool& localRedPhase) const;
  void NextSignal();
  int CalculateNextLightIndex() const;

  TrafficLightColor CurrentColor() const { return currentTrafficLight; }
  float CurrentSignalLength() const { return currentSignalLength; }
  float LastSignalChangeTime() const { return lastSignalChangeTime; }
  float CycleTime() const { return cycleTime; }
  bool RedPhase() const { return redPhase; }

 private:
  // The entry of a colour, or null.
  LightObjects* EntryOf(TrafficLightColor color);
  // Lights a colour whose time started at `since`.
  void ActivateLightAt(TrafficLightColor color, float since);

  float lastSignalChangeTime = 0;
  TrafficLightColor currentTrafficLight = TrafficLightColor::Red;
  float currentSignalLength = 0;
  bool redPhase = false;
  float cycleTime = 0;
  bool usable = false;  // the colour list is in order and lasts longer than nothing
};
