/*
 * Holds named modes of typed parameters and moves gradually from one mode's values to the next.
 * LoadDefault builds the tables in code, then reads a file or a resource over them. SetCameraMode
 * takes a snapshot of the blended values, and BlendStep, run from Update, carries them to the new
 * mode. Floats and vectors looked up by key alone normally come from this blended set, whereas
 * bools, strings and selections come straight from the current mode's stored table and change at
 * once.
 */
#include "camera/Config/Config.h"

#include <algorithm>
#include <stdexcept>

#include "camera/Config/ConfigReader.h"
#include "camera/Utils/IO.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::Config {

using engine::Json;

// --- loading ---

void Config::Awake() {
  // Another component may have loaded the tables already, as CameraCollision does; loading again
  // would discard changes made since.
  if (!loaded_) LoadDefault();
}

void Config::Update() { BlendStep(); }

// Appends an empty set for a new name, so modes keep the order in which they were first asked for.
// BlendStep depends on which one is first.
ParamSet& Config::Mode(std::string_view name) {
  if (ParamSet* m = FindMode(name)) return *m;
  Params.emplace_back(name, ParamSet{});
  return Params.back().second;
}

const ParamSet* Config::FindMode(std::string_view mode) const {
  for (auto& [name, set] : Params)
    if (name == mode) return &set;
  return nullptr;
}

ParamSet* Config::FindMode(std::string_view mode) {
  for (auto& [name, set] : Params)
    if (name == mode) return &set;
  return nullptr;
}

void Config::LoadDefault() {
  Params.clear();
  Transitions.clear();
  // The code's defaults go in before the file is read, so the file can override them and they
  // remain in place when there is none.
  BuildDefaults();
  for (auto& [name, set] : Params) SetTransition(name, DefaultTransitionTime);
  Deserialize(DefaultConfigPath());
  CompleteConfigTables(Params, Transitions, DefaultTransitionTime,
                       [this](const std::string& m) { engine::log::Warning("{}: {}", ClassName(), m); });
  currentMode_ = "Default";
  transitionTime_ = 0;
  // Clones keep the blending from writing into the stored "Default" set, which must exist by now.
  currParams_ = FindMode("Default")->Clone();
  oldParams_ = currParams_.Clone();
  loaded_ = true;
}

std::string Config::ResourceDir() const { return engine::app::Application::DataPath() + "/" + ResourceDirRel; }

std::string Config::DefaultConfigPath() const { return ResourceDir() + ClassName() + ".json"; }

bool Config::Deserialize(const std::string& file) {
  std::optional<std::string> text = Utils::IO::ReadTextFile(file);
  std::string origin = file;
  // A missing file and an empty one are treated alike: both fall back to the resource named after
  // the class. If that has no text either, the tables stay as they were.
  if (!text || text->empty()) {
    origin = std::string(ResourceDirRel) + ClassName();
    text = engine::app::Resources::LoadText(origin);
  }
  if (!text || text->empty()) return false;
  return DeserializeText(*text, origin);
}

bool Config::DeserializeText(const std::string& text, const std::string& origin) {
  return ReadConfigText(text, origin, Params, Transitions,
                        [this](const std::string& m) { engine::log::Warning("{}: {}", ClassName(), m); });
}

std::string Config::SerializeText() const {
  engine::Json root = engine::Json::object();
  for (auto& [name, set] : Params) {
    engine::Json m = engine::Json::object();
    for (auto& [key, p] : set) m[key] = p->Serialize();
    root[name] = std::move(m);
  }
  // A lone mode has nothing to change to, so its time is left out. The key sits beside the mode
  // names, which means that no mode can be called "Transitions".
  if (Params.size() >= 2) {
    engine::Json t = engine::Json::object();
    for (auto& [name, seconds] : Transitions) t[name] = seconds;
    root["Transitions"] = std::move(t);
  }
  return root.dump(2);
}

bool Config::Serialize(const std::string& file) const {
  const std::string text = SerializeText();
  if (text.empty()) return false;
  return Utils::IO::WriteTextFile(file, text);
}

// --- switching and blending ---

bool Config::HasTransition(std::string_view mode) const {
  return std::any_of(Transitions.begin(), Transitions.end(), [&](auto& e) { return e.first == mode; });
}

float Config::TransitionOf(std::string_view mode) const {
  for (auto& [name, seconds] : Transitions)
    if (name == mode) return seconds;
  return DefaultTransitionTime;
}

void Config::SetTransition(std::string_view mode, float seconds) {
  for (auto& [name, s] : Transitions)
    if (name == mode) {
      s = seconds;
      return;
    }
  Transitions.emplace_back(mode, seconds);
}

bool Config::SetCameraMode(std::string_view mode) {
  // Asking for the current mode is not a switch; returning here keeps a running transition from
  // starting over.
  if (!FindMode(mode) || mode == currentMode_) return false;
  // A copy: a listener may change whatever the view points into.
  std::string next(mode);
  // Listeners run before currentMode_ changes, so a getter they call still answers for the old
  // mode.
  for (auto& cb : TransitionStartCallback)
    if (cb) cb(currentMode_, next);
  currentMode_ = std::move(next);
  transitionTime_ = 0;
  // The blend starts from the values now in use, not from the old mode's table. If the switch
  // comes when FOV has moved from 60 to 50, the next transition starts at 50 and does not jump.
  CopyParams(currParams_, oldParams_);
  return true;
}

// Returns the finished share of the transition, not seconds: 0.2 s into a transition of 0.5 s
// gives 0.4, and 0.7 s gives 1.
float Config::GetTransitionTime(std::string_view mode) const {
  const float total = TransitionOf(mode);
  // A zero or negative time means a cut; the ratio must not become NaN or infinite.
  if (!(total > 0)) return 1;
  return std::min(transitionTime_ / total, 1.0f);
}

void Config::BlendStep() {
  if (!loaded_) return;
  transitionTime_ += engine::Time::deltaTime();
  const ParamSet* target = FindMode(currentMode_);
  if (!target || Params.empty()) return;
  const float t = GetTransitionTime(currentMode_);
  // Listeners hear only of the steps in between; neither a cut nor the final step at 1 is
  // reported.
  if (t > 0 && t < 1)
    for (auto& cb : TransitCallback)
      if (cb) cb(currentMode_, t);
  // The first mode decides which keys are blended, and a key found only in a later mode is passed
  // over. Where the current mode lacks a key, the first mode's value is the goal; where the
  // snapshot lacks it, the blended value itself is the start.
  for (auto& [key, p] : Params.front().second) {
    Param* curr = currParams_.Find(key);
    const Param* from = oldParams_.Find(key);
    const Param* to = target->Find(key);
    if (!curr) {
      currParams_.Put(key, p->Clone());
      curr = currParams_.Find(key);
    }
    if (!from) from = curr;
    if (!to) to = p.get();
    curr->Interpolate(*from, *to, t);
  }
}

// Writes into parameters of the same type and clones only those that are new or of another type.
// Keys found only in dst stay there.
void Config::CopyParams(const ParamSet& src, ParamSet& dst) {
  for (auto& [key, p] : src) {
    Param* d = dst.Find(key);
    if (d && d->Type() == p->Type())
      d->Set(*p);
    else
      dst.Put(key, p->Clone());
  }
}

// The new mode starts as a copy of "Default". A name already taken throws, because a lookup by
// name would only ever find the first of two.
void Config::AddMode(std::string_view name) {
  if (FindMode(name))
    throw std::invalid_argument(std::string(ClassName()) + " already has the mode '" + std::string(name) + "'");
  const ParamSet* def = FindMode("Default");
  Params.emplace_back(name, def ? def->Clone() : ParamSet{});
  SetTransition(name, DefaultTransitionTime);
}

void Config::DeleteMode(std::string_view name) {
  Params.erase(std::remove_if(Params.begin(), Params.end(), [&](auto& e) { return e.first == name; }), Params.end());
  Transitions.erase(std::remove_if(Transitions.begin(), Transitions.end(), [&](auto& e) { return e.first == name; }),
                    Transitions.end());
  // The old index may now lie past the end. currentMode_ is not touched: if its mode was deleted,
  // BlendStep finds no target and the blended values hold until SetCameraMode picks another.
  ModeIndex = 0;
}

// --- getters and setters ---

template <class P>
const P* Config::Stored(std::string_view mode, std::string_view key) const {
  // A key stored under another parameter type gives null, just like a missing mode.
  const ParamSet* set = FindMode(mode);
  return set ? dynamic_cast<const P*>(set->Find(key)) : nullptr;
}

template <class P>
P* Config::StoredMut(std::string_view mode, std::string_view key) {
  ParamSet* set = FindMode(mode);
  return set ? dynamic_cast<P*>(set->Find(key)) : nullptr;
}

template <class P>
const P* Config::Blended(std::string_view key) const {
  const auto* p = dynamic_cast<const P*>(currParams_.Find(key));
  if (!p) throw std::out_of_range(std::string(ClassName()) + ": no parameter '" + std::string(key) + "' of that kind");
  return p;
}

// Here -1 stands for a missing parameter, yet it can also be a real value, as in a range from -80
// to 0.
float Config::GetFloat(std::string_view mode, std::string_view key) const {
  const auto* p = Stored<RangeParam>(mode, key);
  return p ? p->value : -1;
}
float Config::GetFloat(std::string_view key) const { return Blended<RangeParam>(key)->value; }
float Config::GetFloatMin(std::string_view mode, std::string_view key) const {
  const auto* p = Stored<RangeParam>(mode, key);
  return p ? p->min : -1;
}
// Bounds are not blended; they come from the current mode even during a transition.
float Config::GetFloatMin(std::string_view key) const { return GetFloatMin(currentMode_, key); }
float Config::GetFloatMax(std::string_view mode, std::string_view key) const {
  const auto* p = Stored<RangeParam>(mode, key);
  return p ? p->max : -1;
}
float Config::GetFloatMax(std::string_view key) const { return GetFloatMax(currentMode_, key); }

engine::Vector3 Config::GetVector3(std::string_view mode, std::string_view key) const {
  const auto* p = Stored<Vector3Param>(mode, key);
  return p ? p->value : engine::Vector3(0, 0, 0);
}
engine::Vector3 Config::GetVector3(std::string_view key) const { return Blended<Vector3Param>(key)->value; }
// Bypasses the blend and gives the current mode's own vector, throwing where the getter that names
// a mode would return zero.
engine::Vector3 Config::GetVector3Direct(std::string_view key) const {
  const auto* p = Stored<Vector3Param>(currentMode_, key);
  if (!p) throw std::out_of_range(std::string(ClassName()) + ": no vector '" + std::string(key) + "'");
  return p->value;
}

engine::Vector2 Config::GetVector2(std::string_view mode, std::string_view key) const {
  const auto* p = Stored<Vector2Param>(mode, key);
  return p ? p->value : engine::Vector2(0, 0);
}
engine::Vector2 Config::GetVector2(std::string_view key) const { return Blended<Vector2Param>(key)->value; }

bool Config::GetBool(std::string_view mode, std::string_view key) const {
  const auto* p = Stored<BoolParam>(mode, key);
  return p && p->value;
}
bool Config::GetBool(std::string_view key) const { return GetBool(currentMode_, key); }

std::optional<std::string> Config::GetString(std::string_view mode, std::string_view key) const {
  const auto* p = Stored<StringParam>(mode, key);
  if (!p) return std::nullopt;
  return p->value;
}
std::optional<std::string> Config::GetString(std::string_view key) const { return GetString(currentMode_, key); }

std::optional<std::string> Config::GetSelection(std::string_view mode, std::string_view key) const {
  const auto* p = Stored<SelectionParam>(mode, key);
  // An empty option list has nothing to select, so it counts as missing.
  if (!p || p->value->empty()) return std::nullopt;
  return p->Selected();
}
std::optional<std::string> Config::GetSelection(std::string_view key) const { return GetSelection(currentMode_, key); }

// Points at the stored text and so spares a copy per call. Do not keep the pointer: reloading the
// tables or deleting the mode destroys the string.
const std::string* Config::FindString(std::string_view key) const {
  const auto* p = Stored<StringParam>(currentMode_, key);
  return p ? &p->value : nullptr;
}

const std::string* Config::FindSelection(std::string_view key) const {
  const auto* p = Stored<SelectionParam>(currentMode_, key);
  return p && !p->value->empty() ? &p->Selected() : nullptr;
}

bool Config::IsBool(std::string_view key) const {
  const ParamSet* set = FindMode(currentMode_);
  return set && set->Has(key);
}

// The setters change the named mode's stored table and do nothing if the parameter is missing or
// of another type. Blended getters can show the change only after BlendStep has run.
void Config::SetBool(std::string_view mode, std::string_view key, bool value) {
  if (auto* p = StoredMut<BoolParam>(mode, key)) p->value = value;
}
void Config::SetFloat(std::string_view mode, std::string_view key, float value) {
  if (auto* p = StoredMut<RangeParam>(mode, key)) p->value = value;
}
void Config::SetVector3(std::string_view mode, std::string_view key, const engine::Vector3& value) {
  if (auto* p = StoredMut<Vector3Param>(mode, key)) p->value = value;
}
void Config::SetVector2(std::string_view mode, std::string_view key, const engine::Vector2& value) {
  if (auto* p = StoredMut<Vector2Param>(mode, key)) p->value = value;
}
void Config::SetString(std::string_view mode, std::string_view key, const std::string& value) {
  if (auto* p = StoredMut<StringParam>(mode, key)) p->value = value;
}
void Config::SetSelection(std::string_view mode, std::string_view key, int index) {
  if (auto* p = StoredMut<SelectionParam>(mode, key)) p->SetIndex(index);
}
void Config::SetSelection(std::string_view mode, std::string_view key, const std::string& value) {
  if (auto* p = StoredMut<SelectionParam>(mode, key)) {
    const int i = p->Find(value);
    // A text that is not among the options leaves the selection as it was.
    if (i >= 0) p->index = i;
  }
}

}  // namespace Game::Character::Config
