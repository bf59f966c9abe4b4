#include "world/TrafficLight.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/time/Time.h"

ENGINE_ENUM(TrafficLightColor, {"None", TrafficLightColor::None}, {"Red", TrafficLightColor::Red},
            {"Yellow", TrafficLightColor::Yellow}, {"Green", TrafficLightColor::Green});

void LightObjects::Reflect(engine::reflect::FieldList<LightObjects>& l) {
  l.Field("TrafficLight", &LightObjects::TrafficLight);
  l.Field("ActiveTime", &LightObjects::ActiveTime);
  l.Field("Objects", &LightObjects::Objects);
}

ENGINE_REFLECT(TrafficLight, engine::Behaviour) {
  t.Field("RedFirst", &TrafficLight::RedFirst);
  t.Field("LightAndObjects", &TrafficLight::LightAndObjects);
}

namespace {
float Now() { return static_cast<float>(engine::Time::time()); }
}  // namespace

void TrafficLight::Awake() {
  // The two ends of the list are shown twice in a row (once at the end of a
  // pass, once at the start of the next), so each shows half its time per pass.
  if (!LightAndObjects.empty()) {
    LightAndObjects.front().ActiveTime *= 0.5f;
    if (LightAndObjects.size() > 1) LightAndObjects.back().ActiveTime *= 0.5f;
  }
  cycleTime = 0;
  bool ordered = true;
  for (size_t i = 0; i < LightAndObjects.size(); ++i) {
    cycleTime += LightAndObjects[i].ActiveTime;
    if (static_cast<int>(LightAndObjects[i].TrafficLight) != static_cast<int>(i)) ordered = false;
  }
  usable = ordered && cycleTime > 0;
  if (!LightAndObjects.empty() && !usable)
    engine::log::Error("Traffic light '{}': the colours must be listed red, yellow, green with times above 0", name());
  for (const LightObjects& entry : LightAndObjects)
    for (const auto& obj : entry.Objects)
      if (engine::SceneObject* o = obj.Get()) o->SetActive(false);
}

void TrafficLight::OnEnable() {
  if (!usable) return;
  const double t = engine::Time::time();
  const bool evenCycle = static_cast<long long>(std::floor(t / cycleTime)) % 2 == 0;
  const float phaseTime = static_cast<float>(std::fmod(t, static_cast<double>(cycleTime)));
  float remaining = 0;
  bool localRedPhase = false;
  const TrafficLightColor color = CalculateCurrentColor(phaseTime, evenCycle, remaining, localRedPhase);
  redPhase = localRedPhase;
  ActivateLight(color);
  currentSignalLength = remaining;
}

TrafficLightColor TrafficLight::CalculateCurrentColor(float phaseTime, bool evenCycle, float& signalLength,
                                                      bool& localRedPhase) const {
  localRedPhase = RedFirst == evenCycle;
  signalLength = 0;
  if (LightAndObjects.empty()) return TrafficLightColor::None;
  const int count = static_cast<int>(LightAndObjects.size());
  float end = 0;
  for (int k = 0; k < count; ++k) {
    const LightObjects& entry = LightAndObjects[static_cast<size_t>(localRedPhase ? k : count - 1 - k)];
    end += entry.ActiveTime;
    if (end > phaseTime || k == count - 1) {  // the last one also takes a rounding remainder
      signalLength = end > phaseTime ? end - phaseTime : 0;
      return entry.TrafficLight;
    }
  }
  return TrafficLightColor::None;
}

LightObjects* TrafficLight::EntryOf(TrafficLightColor color) {
  for (LightObjects& entry : LightAndObjects)
    if (entry.TrafficLight == color) return &entry;
  return nullptr;
}

void TrafficLight::SetLightObjectsStatus(TrafficLightColor color, bool activate) {
  float ignored = 0;
  SetLightObjectsStatus(color, activate, ignored);
}

void TrafficLight::SetLightObjectsStatus(TrafficLightColor color, bool activate, float& signalLength) {
  LightObjects* entry = EntryOf(color);
  if (!entry) return;
  signalLength = entry->ActiveTime;
  for (const auto& obj : entry->Objects)
    if (engine::SceneObject* o = obj.Get()) o->SetActive(activate);
}

void TrafficLight::ActivateLight(TrafficLightColor color) { ActivateLightAt(color, Now()); }

void TrafficLight::ActivateLightAt(TrafficLightColor color, float since) {
  if (currentTrafficLight != TrafficLightColor::None) SetLightObjectsStatus(currentTrafficLight, false);
  SetLightObjectsStatus(color, true, currentSignalLength);
  currentTrafficLight = color;
  lastSignalChangeTime = since;
}

int TrafficLight::CalculateNextLightIndex() const {
  return static_cast<int>(currentTrafficLight) + (redPhase ? 1 : -1);
}

void TrafficLight::NextSignal() {
  // The next colour's time starts at the deadline, not at the step that saw
  // it pass, so the light never drifts off the clock.
  const float deadline = lastSignalChangeTime + currentSignalLength;
  const int next = CalculateNextLightIndex();
  if (next >= 0 && next < static_cast<int>(LightAndObjects.size())) {
    ActivateLightAt(static_cast<TrafficLightColor>(next), deadline);
    return;
  }
  // The pass is over: the end colour stays lit for its own (halved) time
  // before the light walks back, also when it was enabled with only a
  // remainder of it left.
  redPhase = !redPhase;
  if (LightObjects* entry = EntryOf(currentTrafficLight)) currentSignalLength = entry->ActiveTime;
  lastSignalChangeTime = deadline;
}

void TrafficLight::FixedUpdate() {
  if (!usable) return;
  // A long step may pass more than one change; each change moves the deadline on.
  for (int guard = 0; guard < 8 && Now() >= lastSignalChangeTime + currentSignalLength; ++guard) NextSignal();
}
