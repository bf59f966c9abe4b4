/*
 * Turns a controller's JSON into parameters, layers and states that refer to each other by index,
 * and answers which clip fills a slot, with or without overrides. Reading follows a fixed order:
 * parameters first, then for each layer the state names, the default state, the states with their
 * motions, and after them the transitions, because later steps resolve names against earlier ones.
 * One read context holds the file, object path and field, so an error raised deep in a helper
 * still tells where it arose. Clips join the slot list as states mention them, and an override
 * controller keeps a parallel list under the same slot numbers.
 */
#include "engine/anim/Controller.h"

#include <algorithm>

#include "engine/anim/Assets.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/Numbers.h"

namespace engine {

int StringToHash(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a: stable across runs and builds
  // Bytes are taken as unsigned: a plain char above 127 could sign-extend and flip the upper bits
  // of h, giving different hashes on different platforms.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// One hash can match either form, so "Idle" and "Base Layer.Idle" both find the same state. The
// first match in file order wins.
int AnimatorControllerLayer::FindState(int hash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(int hash) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].nameHash == hash) return static_cast<int>(i);
  return -1;
}

// Compares the names of the controller's own clips, so a slot keeps its name even while an
// override controller plays another clip in it.
int AnimatorController::FindClipSlot(std::string_view clipName) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i]->name == clipName) return static_cast<int>(i);
  return -1;
}

namespace {

using reflect::ReadContext;

// The pointer refers to text inside j, so it is valid only while that JSON lives and is unchanged;
// callers here copy it into a std::string. The code relies on Fail not returning, since the next
// line indexes a const Json by a key that might be absent.
const char* Str(const Json& j, const char* key, ReadContext& c) {
  if (!j.contains(key) || !j[key].is_string()) c.Fail(std::string("needs a text \"") + key + "\"");
  return j[key].get_ref<const std::string&>().c_str();
}

// The fallback covers only a missing key. A key that is present with null or text fails instead of
// quietly reading as the default.
float Num(const Json& j, const char* key, float fallback, ReadContext& c) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) c.Fail(std::string("\"") + key + "\" must be a number");
  return reflect::Number<float>(j[key], c);
}

bool Flag(const Json& j, const char* key, bool fallback, ReadContext& c) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_boolean()) c.Fail(std::string("\"") + key + "\" must be true or false");
  return j[key].get<bool>();
}

// A mistyped key would silently read as its default, so every key is checked.
void OnlyKeys(const Json& j, std::initializer_list<const char*> known, const char* what, ReadContext& c) {
  if (const std::string* k = reflect::FindUnknownKey(j, reflect::Keys(known)))
    reflect::FailUnknownKey(c, *k, reflect::Keys(known), what);
}

bool IsStateBehaviourType(const reflect::TypeInfo* info) {
  const std::type_index smb(typeid(StateMachineBehaviour));
  // Walks up the registered bases. Comparing t->base as well as t->type recognizes a direct
  // subclass without having to reach the base's own registry entry. A null info skips the loop and
  // gives false.
  for (const reflect::TypeInfo* t = info; t; t = t->Base())
    if (t->type == smb || t->base == smb) return true;
  return false;
}

// Helpers that need both the controller being built and the error context. ctl is a reference, so
// the controller must outlive the reader, and ClipSlot adds to its clips while states are being
// read.
struct Reader {
  AnimatorController& ctl;
  ReadContext c;

  // Turns a name into the index that conditions, speeds and blend trees store. It sees only
  // parameters already read, which is why they come before the layers.
  int Parameter(const Json& name) {
    if (!name.is_string()) c.Fail("a parameter is named by a text");
    const int i = ctl.FindParameter(StringToHash(name.get<std::string>()));
    if (i < 0) c.Fail("no parameter named \"" + name.get<std::string>() + "\"");
    return i;
  }

  // Returns the slot of the clip at a path, adding a slot on first use. A walk clip named by both
  // a plain state and a blend tree child therefore occupies one slot.
  int ClipSlot(const Json& path) {
    if (!path.is_string()) c.Fail("a clip is named by its path, such as \"anim/clips/walk.json\"");
    std::shared_ptr<const AnimationClip> clip;
    try {
      clip = AnimationClip::Load(path.get<std::string>());
    } catch (const reflect::DataError& e) {
      // Raised again through this context so the message also carries the controller file and the
      // state that named the clip.
      c.Fail(e.what());
    }
    for (size_t i = 0; i < ctl.clips.size(); ++i) {
      // Identity is tested before the name: Load hands out one shared object per path, so the same
      // pointer is plain reuse, while an equal name on another pointer is a clash. Override
      // controllers find slots by name, so two slots with one name would be ambiguous.
      if (ctl.clips[i] == clip) return static_cast<int>(i);
      if (ctl.clips[i]->name == clip->name) c.Fail("two different clips share the slot name \"" + clip->name + "\"");
    }
    // Slots are only appended, so indexes already stored in motions stay valid.
    ctl.clips.push_back(clip);
    return static_cast<int>(ctl.clips.size()) - 1;
  }

  std::vector<BehaviourSpec> Behaviours(const Json& j) {
    std::vector<BehaviourSpec> out;
    if (!j.is_array()) c.Fail("\"behaviours\" is a list");
    for (const Json& b : j) {
      if (!b.is_object()) c.Fail("a behaviour is {\"type\": \"Name\", fields...}");
      const std::string type = Str(b, "type", c);
      const reflect::TypeInfo* info = reflect::Registry::Find(type);
      if (!info) c.Fail("no registered type \"" + type + "\"");
      // Abstract or otherwise uncreatable types are refused here too, as an animator needs to make
      // its own instance from the spec.
      if (!IsStateBehaviourType(info) || !info->create) c.Fail("\"" + type + "\" is not a state behaviour type");
      // The remaining fields are kept as raw JSON and their names and values are not checked at
      // this point. "type" is removed because it selects the class and is not one of its fields.
      Json fields = b;
      fields.erase("type");
      out.push_back({type, std::move(fields)});
    }
    return out;
  }

  AnimatorTransition Transition(const Json& t, const AnimatorControllerLayer& layer,
                                const std::vector<std::string>& names, bool anyState) {
    if (!t.is_object()) c.Fail("a transition is an object");
    AnimatorTransition tr;
    const std::string to = Str(t, "to", c);
    // "Exit" is resolved to the default state's index while loading, so layer.defaultState must
    // already be set. In an any-state transition the word has no special meaning and is looked up
    // as an ordinary state name.
    if (to == "Exit" && !anyState) {
      tr.destination = layer.defaultState;
    } else {
      auto it = std::find(names.begin(), names.end(), to);
      if (it == names.end()) c.Fail("no state named \"" + to + "\" in the layer");
      tr.destination = static_cast<int>(it - names.begin());
    }
    // Goes by the keys present, so their order in the file does not matter and an absent key keeps
    // the struct's default, such as a duration of 0.25 or an exit time of 1.
    for (auto& [k, v] : t.items()) {
      if (k == "to") continue;
      if (k == "conditions") {
        if (!v.is_array()) c.Fail("\"conditions\" is a list");
        for (const Json& cj : v) {
          if (!cj.is_object() || !cj.contains("parameter")) c.Fail("a condition needs a \"parameter\"");
          OnlyKeys(cj, {"parameter", "mode", "threshold"}, "condition", c);
          AnimatorCondition cond;
          cond.parameter = Parameter(cj["parameter"]);
          const auto type = ctl.parameters[cond.parameter].type;
          const bool boolish =
              type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
          // Without a mode, the parameter's type picks one: Bool and Trigger get If, Float and Int
          // get Greater. So {"parameter": "Forward", "threshold": 0.1} on a float reads as Greater
          // with 0.1.
          if (cj.contains("mode"))
            reflect::Codec<AnimatorConditionMode>::Read(cj["mode"], cond.mode, c);
          else
            cond.mode = boolish ? AnimatorConditionMode::If : AnimatorConditionMode::Greater;
          const bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
          // Both flags must agree: If and IfNot belong to Bool and Trigger, the four comparisons
          // to Float and Int. A Bool with Greater or an Int with If is rejected.
          if (boolish != boolMode)
            c.Fail("condition mode does not suit parameter \"" + ctl.parameters[cond.parameter].name + "\"");
          if (type == AnimatorControllerParameterType::Trigger && cond.mode == AnimatorConditionMode::IfNot)
            c.Fail("a trigger can only be tested with \"If\"");
          if (type == AnimatorControllerParameterType::Float &&
              (cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual))
            c.Fail("float parameters are compared with Greater or Less");
          cond.threshold = Num(cj, "threshold", 0, c);
          tr.conditions.push_back(cond);
        }
      } else if (k == "hasExitTime") {
        tr.hasExitTime = Flag(t, "hasExitTime", false, c);
      } else if (k == "exitTime") {
        tr.exitTime = Num(t, "exitTime", 1, c);
      } else if (k == "duration") {
        // A negative duration becomes 0 rather than an error.
        tr.duration = std::max(0.0f, Num(t, "duration", 0.25f, c));
      } else if (k == "fixedDuration") {
        tr.fixedDuration = Flag(t, "fixedDuration", true, c);
      } else if (k == "offset") {
        tr.offset = Num(t, "offset", 0, c);
      } else if (k == "interruption") {
        reflect::Codec<TransitionInterruptionSource>::Read(v, tr.interruption, c);
      } else if (k == "canTransitionToSelf") {
        tr.canTransitionToSelf = Flag(t, "canTransitionToSelf", true, c);
      } else {
        reflect::FailUnknownKey(c, k, {}, "transition");
      }
    }
    // With neither an exit time nor a condition, nothing would say when the transition may start.
    if (!tr.hasExitTime && tr.conditions.empty()) c.Fail("a transition without exit time needs at least one condition");
    return tr;
  }

  // Reads a 1D or 2D tree into a Motion whose children hold clip slots. The parameters are
  // resolved first, then each child is read according to the kind.
  Motion BlendTree(const Json& b) {
    if (!b.is_object()) c.Fail("a blend tree is an object");
    OnlyKeys(b, {"type", "parameter", "parameterX", "parameterY", "children"}, "blend tree", c);
    Motion m;
    const std::string type = Str(b, "type", c);
    if (type == "1D") {
      m.kind = Motion::Kind::Blend1D;
      // A missing key yields a null Json, which Parameter rejects as not being text, so no
      // separate presence check is needed.
      m.parameterX = Parameter(b.value("parameter", Json()));
    } else if (type == "2D") {
      m.kind = Motion::Kind::Blend2D;
      m.parameterX = Parameter(b.value("parameterX", Json()));
      m.parameterY = Parameter(b.value("parameterY", Json()));
    } else {
      c.Fail("a blend tree's type is \"1D\" or \"2D\"");
    }
    // In a 1D tree parameterY is still -1, and the p >= 0 test skips it before it can index the
    // list.
    for (int p : {m.parameterX, m.parameterY})
      if (p >= 0 && ctl.parameters[p].type != AnimatorControllerParameterType::Float)
        c.Fail("blend trees are driven by float parameters");
    if (!b.contains("children") || !b["children"].is_array() || b["children"].empty())
      c.Fail("a blend tree needs \"children\"");
    for (const Json& ch : b["children"]) {
      if (!ch.is_object() || !ch.contains("clip")) c.Fail("a blend tree child needs a \"clip\"");
      OnlyKeys(ch, {"clip", "timeScale", "threshold", "position"}, "blend tree child", c);
      BlendChild child;
      child.clipSlot = ClipSlot(ch["clip"]);
      child.timeScale = Num(ch, "timeScale", 1, c);
      if (m.kind == Motion::Kind::Blend1D) {
        child.threshold = Num(ch, "threshold", 0, c);
      } else {
        if (!ch.contains("position")) c.Fail("2D blend tree children need a \"position\" [x, y]");
        reflect::Codec<Vector2>::Read(ch["position"], child.position, c);
      }
      m.children.push_back(child);
    }
    // Puts 1D children in ascending threshold order whatever the file's order: run at 1 listed
    // before walk at 0.5 ends up after it. The stable sort keeps children with equal thresholds in
    // file order. 2D children stay as listed.
    if (m.kind == Motion::Kind::Blend1D)
      std::stable_sort(m.children.begin(), m.children.end(),
                       [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
    return m;
  }
};

}  // namespace

// Builds the controller or fails at the first error; the result is returned only once everything
// has been read, so no partly filled controller gets out.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& file) {
  auto ctl = std::make_shared<AnimatorController>();
  ctl->file = file;
  Reader r{*ctl, {}};
  r.c.file = file;
  // An alias of the reader's context, not a copy: the field and objectPath set below also appear
  // in errors raised inside Reader's methods.
  ReadContext& c = r.c;
  if (!j.is_object()) c.Fail("a controller is a JSON object");
  for (auto& [k, v] : j.items())
    if (k != "parameters" && k != "layers") reflect::FailUnknownKey(c, k, {}, "controller");

  if (j.contains("parameters")) {
    c.field = "parameters";
    if (!j["parameters"].is_array()) c.Fail("expected a list");
    for (const Json& p : j["parameters"]) {
      if (!p.is_object()) c.Fail("a parameter is an object");
      OnlyKeys(p, {"name", "type", "default"}, "parameter", c);
      AnimatorControllerParameter par;
      par.name = Str(p, "name", c);
      par.nameHash = StringToHash(par.name);
      // Tested by hash because lookups use nothing else, so two different names that happened to
      // share a hash would be refused as well.
      if (ctl->FindParameter(par.nameHash) >= 0) c.Fail("parameter \"" + par.name + "\" is declared twice");
      // The type has to be known before the default, since it decides how a numeric default is
      // converted.
      if (p.contains("type")) reflect::Codec<AnimatorControllerParameterType>::Read(p["type"], par.type, c);
      if (p.contains("default")) {
        const Json& d = p["default"];
        // A true/false default sets only defaultBool; a numeric one fills all three fields.
        if (d.is_boolean())
          par.defaultBool = d.get<bool>();
        else if (d.is_number()) {
          // The default of its own type must fit; the others follow from it.
          if (par.type == AnimatorControllerParameterType::Int) {
            par.defaultInt = reflect::Number<int>(d, c);
            par.defaultFloat = static_cast<float>(par.defaultInt);
          } else {
            par.defaultFloat = reflect::Number<float>(d, c);
            // Converting a float outside int's range is undefined, so only magnitudes below
            // 2147483520, the largest float under 2^31, are cast. A default of 2.7 gives 2, while
            // 3000000000 gives 0.
            par.defaultInt = std::abs(par.defaultFloat) < 2147483520.0f ? static_cast<int>(par.defaultFloat) : 0;
          }
          // Serves both branches: any nonzero default counts as true, so 0.4 gives true even
          // though its int form is 0.
          par.defaultBool = par.defaultFloat != 0;
        } else
          c.Fail("a parameter's default is a number or true/false");
      }
      ctl->parameters.push_back(par);
    }
  }

  if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) c.Fail("a controller needs \"layers\"");
  for (const Json& lj : j["layers"]) {
    AnimatorControllerLayer layer;
    if (!lj.is_object()) c.Fail("a layer is an object");
    layer.name = Str(lj, "name", c);
    c.objectPath = layer.name;
    c.field.clear();
    layer.defaultWeight = Num(lj, "weight", 1, c);
    layer.ikPass = Flag(lj, "ikPass", false, c);
    if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty()) c.Fail("a layer needs \"states\"");
    std::vector<std::string> names;
    // All names are gathered before any state is built. Their positions equal the indexes the
    // states will get, which lets "defaultState" and the transitions be turned into indexes.
    for (const Json& sj : lj["states"]) names.push_back(Str(sj, "name", c));
    for (size_t i = 0; i < names.size(); ++i)
      if (std::count(names.begin(), names.end(), names[i]) > 1) c.Fail("state \"" + names[i] + "\" is declared twice");
    // When the key is absent the index stays 0, making the first listed state the default.
    if (lj.contains("defaultState")) {
      const std::string def = Str(lj, "defaultState", c);
      auto it = std::find(names.begin(), names.end(), def);
      if (it == names.end()) c.Fail("no default state \"" + def + "\"");
      layer.defaultState = static_cast<int>(it - names.begin());
    }
    // States first, so transitions can name any of them.
    for (const Json& sj : lj["states"]) {
      AnimatorState s;
      s.name = Str(sj, "name", c);
      c.objectPath = layer.name + "." + s.name;
      s.nameHash = StringToHash(s.name);
      // Joined with a dot: state "Idle" in layer "Base Layer" hashes "Base Layer.Idle".
      s.fullPathHash = StringToHash(layer.name + "." + s.name);
      if (sj.contains("tag")) s.tag = Str(sj, "tag", c);
      s.tagHash = StringToHash(s.tag);
      s.speed = Num(sj, "speed", 1, c);
      if (sj.contains("speedParameter")) {
        c.field = "speedParameter";
        s.speedParameter = r.Parameter(sj["speedParameter"]);
        if (ctl->parameters[s.speedParameter].type != AnimatorControllerParameterType::Float)
          c.Fail("a speed parameter is a float");
      }
      // A state with neither key is accepted and keeps a motion of kind None.
      if (sj.contains("clip") && sj.contains("blendTree")) c.Fail("a state plays a clip or a blend tree, not both");
      if (sj.contains("clip")) {
        c.field = "clip";
        s.motion.kind = Motion::Kind::Clip;
        s.motion.clipSlot = r.ClipSlot(sj["clip"]);
      } else if (sj.contains("blendTree")) {
        c.field = "blendTree";
        s.motion = r.BlendTree(sj["blendTree"]);
      }
      if (sj.contains("behaviours")) {
        c.field = "behaviours";
        s.behaviours = r.Behaviours(sj["behaviours"]);
      }
      for (auto& [k, v] : sj.items())
        if (k != "name" && k != "tag" && k != "speed" && k != "speedParameter" && k != "clip" && k != "blendTree" &&
            k != "behaviours" && k != "transitions")
          reflect::FailUnknownKey(c, k, {}, "state");
      c.field.clear();
      layer.states.push_back(std::move(s));
    }
    // si follows the JSON list in step with layer.states, which was filled from the same list in
    // the same order.
    size_t si = 0;
    for (const Json& sj : lj["states"]) {
      c.objectPath = layer.name + "." + layer.states[si].name;
      if (sj.contains("transitions")) {
        c.field = "transitions";
        if (!sj["transitions"].is_array()) c.Fail("expected a list");
        for (const Json& t : sj["transitions"])
          layer.states[si].transitions.push_back(r.Transition(t, layer, names, false));
      }
      ++si;
    }
    c.objectPath = layer.name;
    if (lj.contains("anyState")) {
      c.field = "anyState";
      if (!lj["anyState"].is_array()) c.Fail("expected a list");
      for (const Json& t : lj["anyState"]) layer.anyStateTransitions.push_back(r.Transition(t, layer, names, true));
    }
    if (lj.contains("behaviours")) {
      c.field = "behaviours";
      layer.behaviours = r.Behaviours(lj["behaviours"]);
    }
    for (auto& [k, v] : lj.items())
      if (k != "name" && k != "weight" && k != "ikPass" && k != "defaultState" && k != "states" && k != "anyState" &&
          k != "behaviours")
        reflect::FailUnknownKey(c, k, {}, "layer");
    c.field.clear();
    ctl->layers.push_back(std::move(layer));
  }
  return ctl;
}

// A slot outside the list gives null, including the -1 a motion holds when it has no single clip.
const AnimationClip* PlainController::Clip(int slot) const {
  return slot >= 0 && slot < static_cast<int>(c_->clips.size()) ? c_->clips[slot].get() : nullptr;
}

// Starts with one null entry per slot, so everything plays the base's clip until SetClip is
// called. The base may itself be an override controller.
AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base)
    : base_(std::move(base)) {
  if (!base_) throw std::invalid_argument("an override controller needs a controller to override");
  overrides_.resize(base_->controller().clips.size());
}

const AnimationClip* AnimatorOverrideController::Clip(int slot) const {
  if (slot >= 0 && slot < static_cast<int>(overrides_.size()) && overrides_[slot]) return overrides_[slot].get();
  // Asks the base rather than the controller's clip list, so in a chain of overrides the
  // replacements made further down still show through.
  return base_->Clip(slot);
}

bool AnimatorOverrideController::SetClip(std::string_view slotName, std::shared_ptr<const AnimationClip> clip) {
  const int slot = controller().FindClipSlot(slotName);
  if (slot < 0) {
    log::Warning("override controller over {}: no clip slot named \"{}\"", controller().file, slotName);
    return false;
  }
  // The index fits because overrides_ was sized from this same clip list, which must not grow
  // afterwards.
  overrides_[slot] = std::move(clip);
  return true;
}

// Gives the clip that would actually play: the replacement if there is one, otherwise the base's.
// An unknown name gives null without logging.
const AnimationClip* AnimatorOverrideController::GetClip(std::string_view slotName) const {
  const int slot = controller().FindClipSlot(slotName);
  return slot < 0 ? nullptr : Clip(slot);
}

// Counts the slots that can be overridden, not those that are: with five slots and one replacement
// it returns 5.
int AnimatorOverrideController::overridesCount() const { return static_cast<int>(controller().clips.size()); }

std::shared_ptr<const RuntimeAnimatorController> RuntimeAnimatorController::Load(const std::string& path) {
  return anim::Assets::Get<RuntimeAnimatorController>(
      path, [](const Json& j, const std::string& file) -> std::shared_ptr<const RuntimeAnimatorController> {
        // The "controller" key alone marks an override file; other content goes to
        // AnimatorController::FromJson, which also rejects anything that is not an object.
        if (j.is_object() && j.contains("controller")) {
          ReadContext c;
          c.file = file;
          if (!j["controller"].is_string()) c.Fail("\"controller\" names the controller file to override");
          // Loads the base through this same function, so it is shared with others that use it and
          // may be an override file too.
          auto ov = std::make_shared<AnimatorOverrideController>(Load(j["controller"].get<std::string>()));
          if (j.contains("overrides")) {
            if (!j["overrides"].is_object()) c.Fail("\"overrides\" maps slot names to clip paths");
            for (auto& [slot, clip] : j["overrides"].items()) {
              c.field = "overrides/" + slot;
              if (!clip.is_string()) c.Fail("expected a clip path");
              // Checked before SetClip, which would merely log a warning and carry on; in a data
              // file an unknown slot is an error.
              if (ov->controller().FindClipSlot(slot) < 0) c.Fail("the controller has no clip slot \"" + slot + "\"");
              ov->SetClip(slot, AnimationClip::Load(clip.get<std::string>()));
            }
          }
          for (auto& [k, v] : j.items())
            if (k != "controller" && k != "overrides") reflect::FailUnknownKey(c, k, {}, "override");
          return ov;
        }
        return std::make_shared<PlainController>(AnimatorController::FromJson(j, file));
      });
}

}  // namespace engine

// These texts are the spellings a parameter's "type" takes in controller files, so changing one
// breaks existing data.
ENGINE_ENUM(engine::AnimatorControllerParameterType, {"Float", engine::AnimatorControllerParameterType::Float},
            {"Int", engine::AnimatorControllerParameterType::Int},
            {"Bool", engine::AnimatorControllerParameterType::Bool},
            {"Trigger", engine::AnimatorControllerParameterType::Trigger});
ENGINE_ENUM(engine::AnimatorConditionMode, {"If", engine::AnimatorConditionMode::If},
            {"IfNot", engine::AnimatorConditionMode::IfNot}, {"Greater", engine::AnimatorConditionMode::Greater},
            {"Less", engine::AnimatorConditionMode::Less}, {"Equals", engine::AnimatorConditionMode::Equals},
            {"NotEqual", engine::AnimatorConditionMode::NotEqual});
// Spellings for a transition's "interruption"; a transition that omits the key keeps None.
ENGINE_ENUM(engine::TransitionInterruptionSource, {"None", engine::TransitionInterruptionSource::None},
            {"Source", engine::TransitionInterruptionSource::Source},
            {"Destination", engine::TransitionInterruptionSource::Destination},
            {"SourceThenDestination", engine::TransitionInterruptionSource::SourceThenDestination},
            {"DestinationThenSource", engine::TransitionInterruptionSource::DestinationThenSource});
