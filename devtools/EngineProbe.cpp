/*
 * Registers a component that exercises the reflection system and writes its hooks to one journal
 * shared by all probes. Each hook goes through Note. The three update hooks are journaled only on
 * their first call but counted on each one, so the journal gives the order and the counters tell
 * how often they ran.
 */
#include "devtools/EngineProbe.h"

#include "engine/object/SceneObject.h"
#include "engine/json/Serializer.h"
#include "engine/reflect/Registry.h"

namespace devtools {

// Fly is 7, so a name's place in this list is not its value.
ENGINE_ENUM(ProbeMode, {"Idle", ProbeMode::Idle}, {"Walk", ProbeMode::Walk}, {"Fly", ProbeMode::Fly});
ENGINE_JSON_ENUM(ProbeMode, "devtools.ProbeMode", engine::reflect::EnumNames<ProbeMode>::names);

// ProbeLimits is a plain struct, so it lists its own fields here; the probe uses it both as a
// single field and as the element of a vector.
void ProbeLimits::Reflect(engine::reflect::FieldList<ProbeLimits>& t) {
  t.Field("min", &ProbeLimits::min).Field("max", &ProbeLimits::max).Field("steps", &ProbeLimits::steps);
}

ENGINE_REFLECT(EngineProbe, engine::Behaviour) {
  t.Field("count", &EngineProbe::count)
      .Field("speed", &EngineProbe::speed)
      .Field("weight", &EngineProbe::weight)
      .Field("flag", &EngineProbe::flag)
      .Field("label", &EngineProbe::label)
      .Field("mode", &EngineProbe::mode)
      .Field("offset", &EngineProbe::offset)
      .Field("turn", &EngineProbe::turn)
      .Field("tint", &EngineProbe::tint)
      .Field("weights", &EngineProbe::weights)
      .Field("names", &EngineProbe::names)
      .Field("limits", &EngineProbe::limits)
      .Field("stages", &EngineProbe::stages)
      .Field("target", &EngineProbe::target)
      .Field("prefab", &EngineProbe::prefab)
      .Field("partner", &EngineProbe::partner)
      .Field("sound", &EngineProbe::sound)
      .Field("quits", &EngineProbe::quits);
  t.Method("Bump", &EngineProbe::Bump);
  t.Method("Add", &EngineProbe::Add);
  t.Method("SetSpeed", &EngineProbe::SetSpeed);
  t.Method("SetLabel", &EngineProbe::SetLabel);
}

std::vector<std::string>& EngineProbe::Journal() {
  // Created at first use, so it is ready however early a probe wakes. It is shared by reference
  // and grows until a caller clears it.
  static std::vector<std::string> j;
  return j;
}

// An object named "Box" that wakes adds "Box:Awake".
void EngineProbe::Note(const char* hook) { Journal().push_back(gameObject()->name + ":" + hook); }

void EngineProbe::Awake() { Note("Awake"); }
void EngineProbe::OnEnable() { Note("OnEnable"); }
void EngineProbe::Start() { Note("Start"); }
void EngineProbe::Update() {
  // The comparison sees the value before the increment, so only the call that finds 0 writes an
  // entry.
  if (updates++ == 0) Note("Update");
}
void EngineProbe::FixedUpdate() {
  if (fixedUpdates++ == 0) Note("FixedUpdate");
}
void EngineProbe::LateUpdate() {
  if (lateUpdates++ == 0) Note("LateUpdate");
}
void EngineProbe::OnDisable() { Note("OnDisable"); }
void EngineProbe::OnDestroy() { Note("OnDestroy"); }
void EngineProbe::OnApplicationQuit() {
  ++quits;
  Note("OnApplicationQuit");
}

}  // namespace devtools
