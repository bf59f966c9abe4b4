/*
 * Runs an animator controller on a rig: an evaluation advances every layer's state machine, blends
 * the active clips into one pose, writes it to bones and fields, then sends clip events and runs
 * root motion and IK. Play and CrossFade only queue a state, which the layer takes up at its next
 * update. State time counts passes of the state's length, so 1.5 is halfway through the second
 * pass. Parameters, layers and cached bindings are index-linked to the controller and have to be
 * rebuilt with it. contributions_ is shared scratch, so nested helpers append to it and cut it
 * back.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"

namespace engine {

namespace {
using PT = AnimatorControllerParameterType;

// The whole passes are removed in double, so a state that has looped for a long time keeps its
// precision. Floor wraps negative times upwards: -0.25 gives 0.75.
float Frac(double t) { return static_cast<float>(t - std::floor(t)); }

// Keeps one throwing callback from ending the loop it is called in: the error is logged with the
// object's name and the next callback still runs. Exceptions not derived from std::exception pass
// through.
template <class F>
void Safely(const char* what, const std::string& who, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log::Error("{} on {}: {}", what, who, e.what());
  }
}
}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// ---- lifecycle ------------------------------------------------------------

void Animator::Awake() {
  // An avatar or controller set from code before this point is kept. When a load throws, the
  // controller is dropped, and Evaluate then returns at once.
  try {
    if (!avatar.empty() && !avatar_) avatar_ = Avatar::Load(avatar.path);
    if (!controller.empty() && !runtime_) runtime_ = RuntimeAnimatorController::Load(controller.path);
  } catch (const std::exception& e) {
    log::Error("Animator on \"{}\": {}", gameObject()->name, e.what());
    runtime_.reset();
  }
  Bind();
}

void Animator::OnEnable() {
  if (needsReset_) {
    // Back in play (a pooled object reused): default states and parameter values;
    // the state behaviours keep their instances.
    needsReset_ = false;
    for (auto& L : layers_) {
      const float w = L.weight;
      // The lists are moved out first because assigning a new LayerRun would destroy the behaviour
      // instances. The run itself starts over, so the next evaluation enters the machine and its
      // default state again.
      auto behaviours = std::move(L.behaviours);
      auto machine = std::move(L.machineBehaviours);
      L = LayerRun{};
      L.weight = w;
      L.behaviours = std::move(behaviours);
      L.machineBehaviours = std::move(machine);
    }
    // The loop starts at 1 because the base layer keeps the full weight it was built with.
    if (!layers_.empty() && ctl())
      for (size_t li = 1; li < layers_.size(); ++li) layers_[li].weight = ctl()->layers[li].defaultWeight;
    ResetParameters();
  }
  anim::AnimationSystem::Add(this);
}

void Animator::OnDisable() {
  anim::AnimationSystem::Remove(this);
  if (!keepAnimatorStateOnDisable) needsReset_ = true;
}

void Animator::OnDestroy() { anim::AnimationSystem::Remove(this); }

// Looks everything up again on the present hierarchy. Bone bindings keep their index and recorded
// default pose and get only their object renewed, while layers and parameters are built anew.
void Animator::Bind() {
  bound_ = true;
  // A cached map holds -1 for bones that were absent when it was made, so it has to go for a bone
  // added since to be animated.
  clipBindings_.clear();
  // Curve targets are looked up again with the bones (objects may have moved in or out).
  clipFieldBindings_.clear();
  fieldBindings_.clear();
  clipParameterSlots_.clear();
  for (auto& b : bindings_) {
    Transform* t = gameObject() ? transform()->Find(b.path) : nullptr;
    b.object.Reset(t ? t->gameObject() : nullptr);
  }
  FindHumanBones();
  BuildLayers();
  ResetParameters();
}

// More than the bones start over: Bind also creates new state behaviour instances, leaves the
// current states and puts the parameters back to their defaults.
void Animator::Rebind() {
  // Back to the default pose before the bones are looked up again, so that a bone
  // moved out of the rig does not keep a half-animated pose.
  for (auto& b : bindings_) {
    SceneObject* o = b.object.Get();
    if (!o) continue;
    if (b.usesPosition) o->transform()->SetLocalPosition(b.defaultPosition);
    if (b.usesRotation) o->transform()->SetLocalRotation(b.defaultRotation);
    if (b.usesScale) o->transform()->SetLocalScale(b.defaultScale);
  }
  Bind();
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> c) {
  // State behaviours can call this from inside their own callbacks. Rebuilding the layers there
  // would destroy the object that is running, so the swap waits for the end of Evaluate; of
  // several requests, the last one counts.
  if (evaluating_) {
    pendingController_ = std::move(c);
    swapPending_ = true;
    return;
  }
  runtime_ = std::move(c);
  // The maps are keyed by clip address, parameter slots index the old controller's list, and field
  // bindings point into its clips' curves. None of them may be used with the new controller.
  clipBindings_.clear();
  clipFieldBindings_.clear();
  fieldBindings_.clear();
  clipParameterSlots_.clear();
  BuildLayers();
  ResetParameters();
}

void Animator::SetAvatar(std::shared_ptr<const Avatar> a) {
  avatar_ = std::move(a);
  FindHumanBones();
}

void Animator::BuildLayers() {
  layers_.clear();
  const AnimatorController* c = ctl();
  if (!c) return;
  layers_.resize(c->layers.size());
  const std::string who = gameObject() ? gameObject()->name : std::string("animator");
  // Creates one behaviour from its data. An unknown type or one that isn't a StateMachineBehaviour
  // is passed over silently; a field that fails to read is logged and the behaviour left out.
  auto make = [&](const BehaviourSpec& spec, std::vector<std::unique_ptr<StateMachineBehaviour>>& into) {
    const reflect::TypeInfo* info = reflect::Registry::Find(spec.type);
    if (!info || !info->create) return;
    std::unique_ptr<Component> made = info->create();
    auto* smb = dynamic_cast<StateMachineBehaviour*>(made.get());
    if (!smb) return;
    reflect::ReadContext ctx;
    ctx.file = c->file;
    ctx.objectPath = spec.type;
    try {
      reflect::Registry::ReadFields(smb, spec.fields, ctx);
    } catch (const std::exception& e) {
      log::Error("Animator on \"{}\": {}", who, e.what());
      return;
    }
    // Ownership passes from made to the list only after the fields were read; on the early returns
    // above, made still deletes the object.
    made.release();
    into.emplace_back(smb);
  };
  for (size_t li = 0; li < c->layers.size(); ++li) {
    const auto& layer = c->layers[li];
    LayerRun& L = layers_[li];
    // The base layer ignores its default weight from the data: it is the pose the other layers go
    // over.
    L.weight = li == 0 ? 1.0f : layer.defaultWeight;
    // One list per state, even when empty, because Enter, Exit and UpdateBehaviours index it by
    // state number.
    L.behaviours.resize(layer.states.size());
    for (size_t s = 0; s < layer.states.size(); ++s)
      for (auto& spec : layer.states[s].behaviours) make(spec, L.behaviours[s]);
    for (auto& spec : layer.behaviours) make(spec, L.machineBehaviours);
  }
}

void Animator::ResetParameters() {
  params_.clear();
  const AnimatorController* c = ctl();
  if (!c) return;
  // Same order as the controller's list, so one index from FindParameter serves both the
  // description and the value.
  for (auto& p : c->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool, 0});
}

void Animator::FindHumanBones() {
  // Cleared first, so a bone the new avatar or hierarchy doesn't have reads as null and not as the
  // old object.
  for (auto& r : humanBones_) r.Reset();
  for (auto& f : boneForward_) f = Vector3(0, 0, 1);
  if (!avatar_ || !gameObject()) return;
  Transform* root = transform();
  for (int i = 0; i < HumanBoneCount; ++i) {
    if (avatar_->humanBones[i].empty()) continue;
    Transform* t = root->FindDeep(avatar_->humanBones[i]);
    if (!t) continue;
    humanBones_[i].Reset(t->gameObject());
    // The way the bone faces in the bind pose is the character's forward: look-at turns it from there.
    boneForward_[i] = glm::inverse(t->rotation()) * root->forward();
  }
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  const int i = static_cast<int>(bone);
  if (i < 0 || i >= HumanBoneCount) return nullptr;
  // A bone destroyed since binding reads as missing.
  SceneObject* o = humanBones_[i].Get();
  return o ? o->transform() : nullptr;
}

// Finds or adds the binding for a bone path. A path that isn't found gets an entry too, which
// keeps the search and its log line from recurring. The default pose is the bone's local pose at
// this first use, so a bone already moved by other code is recorded as it stands.
int Animator::BindingFor(const std::string& path) {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].path == path) return static_cast<int>(i);
  Binding b;
  b.path = path;
  Transform* t = transform()->Find(path);
  if (t) {
    b.object.Reset(t->gameObject());
    b.defaultPosition = t->localPosition();
    b.defaultRotation = t->localRotation();
    b.defaultScale = t->localScale();
  } else {
    log::Debug("anim", "Animator on \"{}\": no bone \"{}\"", gameObject()->name, path);
  }
  bindings_.push_back(b);
  // accum_ and pose_ are indexed by binding, so they have to grow with the list.
  accum_.resize(bindings_.size());
  pose_.resize(bindings_.size());
  return static_cast<int>(bindings_.size()) - 1;
}

const std::vector<int>& Animator::ClipBindings(const AnimationClip* clip) {
  auto it = clipBindings_.find(clip);
  if (it != clipBindings_.end()) return it->second;
  std::vector<int> map;
  map.reserve(clip->tracks.size());
  for (auto& t : clip->tracks) {
    const int b = BindingFor(t.bone);
    // The reference is taken after BindingFor, which may have moved the list's elements by growing
    // it.
    Binding& bd = bindings_[b];
    // The flags add up over the clips seen so far. SamplePose writes just the flagged channels, so
    // a bone that clips only rotate keeps a position set by other code.
    bd.usesPosition |= !t.position.empty();
    bd.usesRotation |= !t.rotation.empty();
    bd.usesScale |= !t.scale.empty();
    map.push_back(bd.object ? b : -1);
  }
  return clipBindings_.emplace(clip, std::move(map)).first->second;
}

const std::vector<int>& Animator::ClipFieldBindings(const AnimationClip* clip) {
  auto it = clipFieldBindings_.find(clip);
  if (it != clipFieldBindings_.end()) return it->second;
  std::vector<int> map;
  map.reserve(clip->fieldCurves.size());
  for (const FieldCurve& fc : clip->fieldCurves) {
    // Clips that animate the same field on the same path share one binding, so in a cross-fade
    // their values blend into one instead of overwriting each other.
    int found = -1;
    for (size_t i = 0; i < fieldBindings_.size() && found < 0; ++i) {
      const FieldCurve& o = *fieldBindings_[i].first;
      if (o.path == fc.path && o.type == fc.type && o.field == fc.field) found = static_cast<int>(i);
    }
    if (found < 0) {
      // A target that can't be resolved is still stored, with a null field or object that
      // WriteCurveFields skips, so the lookup and its warning don't return with each clip.
      FieldBinding b;
      b.first = &fc;
      b.type = reflect::Registry::Find(fc.type);
      b.field = b.type ? b.type->FindField(fc.field) : nullptr;
      Transform* t = fc.path.empty() ? transform() : transform()->Find(fc.path);
      if (!t)
        Warn(fmt::format("clip \"{}\" animates {}.{} on \"{}\", which is not under the animator", clip->name, fc.type,
                         fc.field, fc.path));
      else
        b.object.Reset(t->gameObject());
      fieldBindings_.push_back(b);
      found = static_cast<int>(fieldBindings_.size()) - 1;
    }
    map.push_back(found);
  }
  return clipFieldBindings_.emplace(clip, std::move(map)).first->second;
}

const std::vector<int>& Animator::ClipParameterSlots(const AnimationClip* clip) {
  auto it = clipParameterSlots_.find(clip);
  if (it != clipParameterSlots_.end()) return it->second;
  std::vector<int> map;
  const AnimatorController* c = ctl();
  for (const ParameterCurve& pc : clip->parameterCurves) {
    // The slot indexes both params_ and parameterBlend_. A curve without a parameter gets -1
    // silently, one for a parameter of another kind gets -1 with a warning, and sampling skips
    // both.
    int i = c ? c->FindParameter(pc.hash) : -1;
    if (i >= 0 && c->parameters[i].type != PT::Float) {
      Warn(fmt::format("clip \"{}\" has a curve for \"{}\", which is not a float parameter", clip->name, pc.parameter));
      i = -1;
    }
    map.push_back(i);
  }
  return clipParameterSlots_.emplace(clip, std::move(map)).first->second;
}

// Looks through all the controller's clips, so the answer doesn't depend on which state is
// playing.
bool Animator::IsParameterControlledByCurve(int id) const {
  const AnimatorController* c = ctl();
  if (!c) return false;
  const int i = c->FindParameter(id);
  if (i < 0 || c->parameters[i].type != PT::Float) return false;
  // Through the runtime controller, so an override's clips count for their slots.
  for (int slot = 0; slot < static_cast<int>(c->clips.size()); ++slot)
    if (const AnimationClip* clip = runtime_->Clip(slot))
      for (const ParameterCurve& pc : clip->parameterCurves)
        if (pc.hash == id) return true;
  return false;
}

void Animator::WriteCurveFields() {
  for (FieldBinding& b : fieldBindings_) {
    if (!b.set || !b.field) continue;
    SceneObject* o = b.object.Get();
    if (!o) continue;
    Component* target = nullptr;
    // The first component of the type takes the value; a second one on the same object isn't
    // animated.
    for (const auto& c : o->components())
      if (b.type->isInstance(c.get())) {
        target = c.get();
        break;
      }
    if (!target) continue;
    // The field's own kind decides the form of the value: numbers and bools hold
    // no heap storage, so this allocates nothing.
    const Json now = b.field->write(target, reflect::WriteContext{});
    if (!now.is_boolean() && !now.is_number()) {
      // Only numbers and flags take a curve's value; the rest is named once and left alone.
      Warn(fmt::format("a clip curve animates {}.{}, which is not a number or a flag", b.first->type, b.first->field));
      b.field = nullptr;
      continue;
    }
    // The blended value takes the field's own form: 0.5 and up sets a flag, and 2.6 becomes 3 in
    // an integer field.
    Json v;
    if (now.is_boolean())
      v = b.value >= 0.5f;
    else if (now.is_number_integer())
      v = static_cast<int>(std::lround(b.value));
    else
      v = b.value;
    // Compared after rounding, so a curve moving from 2.1 to 2.4 on an integer field writes 2 once
    // and then leaves it.
    if (v == now) continue;
    reflect::ReadContext ctx;
    Safely("animated field", gameObject()->name, [&] { b.field->read(target, v, ctx); });
  }
}

// ---- parameters -------------------------------------------------------------

void Animator::Warn(const std::string& what) const {
  // Each text is logged once per animator and remembered by its hash. Texts therefore shouldn't
  // hold values that change from frame to frame, or the log and warned_ would grow with them.
  const int h = engine::StringToHash(what);
  if (std::find(warned_.begin(), warned_.end(), h) != warned_.end()) return;
  warned_.push_back(h);
  log::Warning("Animator on \"{}\": {}", gameObject() ? gameObject()->name : std::string("?"), what);
}

// Turns a parameter hash into an index into params_. An unknown parameter or one of another kind
// warns and gives -1, on which the setters do nothing and the getters return 0 or false.
int Animator::Param(int id, PT type, const char* what) const {
  const AnimatorController* c = ctl();
  if (!c) return -1;
  const int i = c->FindParameter(id);
  if (i < 0) {
    if (!callName_.empty())
      Warn(fmt::format("{}: no parameter named \"{}\"", what, callName_));
    else
      Warn(fmt::format("{}: no parameter with hash {}", what, id));
    return -1;
  }
  if (c->parameters[i].type != type) {
    Warn(fmt::format("{}: parameter \"{}\" is of another kind", what, c->parameters[i].name));
    return -1;
  }
  return i;
}

void Animator::SetFloat(int id, float v) {
  if (int i = Param(id, PT::Float, "SetFloat"); i >= 0) params_[i].f = v;
}

void Animator::SetFloat(int id, float target, float dampTime, float dt) {
  const int i = Param(id, PT::Float, "SetFloat");
  if (i < 0) return;
  ParamValue& p = params_[i];
  // Without a damping time or a time step the value jumps to the target, and the velocity is
  // cleared so that a later damped call starts from rest.
  if (dampTime <= 0 || dt <= 0) {
    p.f = target;
    p.dampVelocity = 0;
    return;
  }
  // Critically damped spring: settles on the target in about dampTime, no overshoot.
  const float omega = 2.0f / dampTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = p.f - target;
  const float temp = (p.dampVelocity + omega * change) * dt;
  p.dampVelocity = (p.dampVelocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step passed the target from either side, or when the value was at the target and
  // didn't rise. The value then lands on the target and loses its velocity.
  if ((target - p.f > 0) == (out > target)) {
    out = target;
    p.dampVelocity = 0;
  }
  p.f = out;
}

float Animator::GetFloat(int id) const {
  const int i = Param(id, PT::Float, "GetFloat");
  return i < 0 ? 0.0f : params_[i].f;
}
void Animator::SetInteger(int id, int v) {
  if (int i = Param(id, PT::Int, "SetInteger"); i >= 0) params_[i].i = v;
}
int Animator::GetInteger(int id) const {
  const int i = Param(id, PT::Int, "GetInteger");
  return i < 0 ? 0 : params_[i].i;
}
void Animator::SetBool(int id, bool v) {
  if (int i = Param(id, PT::Bool, "SetBool"); i >= 0) params_[i].b = v;
}
bool Animator::GetBool(int id) const {
  const int i = Param(id, PT::Bool, "GetBool");
  return i >= 0 && params_[i].b;
}
// A trigger is kept in the bool and stays set over evaluations until a transition that tests it
// starts or ResetTrigger clears it.
void Animator::SetTrigger(int id) {
  if (int i = Param(id, PT::Trigger, "SetTrigger"); i >= 0) params_[i].b = true;
}
void Animator::ResetTrigger(int id) {
  if (int i = Param(id, PT::Trigger, "ResetTrigger"); i >= 0) params_[i].b = false;
}
int Animator::parameterCount() const { return ctl() ? static_cast<int>(ctl()->parameters.size()) : 0; }
const AnimatorControllerParameter* Animator::GetParameter(int index) const {
  return index >= 0 && index < parameterCount() ? &ctl()->parameters[index] : nullptr;
}

// ---- layers and state info ---------------------------------------------------

std::string Animator::GetLayerName(int layer) const {
  return layer >= 0 && layer < layerCount() ? ctl()->layers[layer].name : std::string();
}
int Animator::GetLayerIndex(std::string_view name) const {
  for (int i = 0; i < layerCount(); ++i)
    if (ctl()->layers[i].name == name) return i;
  return -1;
}
float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0.0f;
}
void Animator::SetLayerWeight(int layer, float w) {
  // The base layer always plays at full weight.
  if (layer > 0 && layer < layerCount()) layers_[layer].weight = std::clamp(w, 0.0f, 1.0f);
}

float Animator::StateSpeed(int li, int s) const {
  const AnimatorState& st = ctl()->layers[li].states[s];
  float v = st.speed;
  if (st.speedParameter >= 0) v *= params_[st.speedParameter].f;
  return v;
}

// Appends the clips a state plays now, with weights that share out the given weight. Nothing is
// cleared first, so callers can collect two states into one list. All children get the same
// normalised time, which keeps clips of different lengths in step.
void Animator::Gather(int li, const StateRun& run, float weight, std::vector<Contribution>& out) const {
  if (run.state < 0 || weight <= 0) return;
  const Motion& m = ctl()->layers[li].states[run.state].motion;
  auto clip = [&](int slot) { return runtime_->Clip(slot); };
  switch (m.kind) {
    case Motion::Kind::None:
      return;
    case Motion::Kind::Clip:
      if (auto* c = clip(m.clipSlot)) out.push_back({c, weight, run.time});
      return;
    case Motion::Kind::Blend1D: {
      // The children have to be in ascending order of threshold with at least one present, as
      // front and back are taken for the ends of the range. Outside that range the end child plays
      // alone.
      const float x = params_[m.parameterX].f;
      const auto& ch = m.children;
      if (ch.size() == 1 || x <= ch.front().threshold) {
        out.push_back({clip(ch.front().clipSlot), weight, run.time});
      } else if (x >= ch.back().threshold) {
        out.push_back({clip(ch.back().clipSlot), weight, run.time});
      } else {
        for (size_t i = 0; i + 1 < ch.size(); ++i) {
          if (x < ch[i].threshold || x > ch[i + 1].threshold) continue;
          const float span = ch[i + 1].threshold - ch[i].threshold;
          // For children at 1 and 3 and x = 1.5, s is 0.25: the lower clip gets 0.75 of the
          // weight, the upper one 0.25. With equal thresholds the upper one takes it all.
          const float s = span > 0 ? (x - ch[i].threshold) / span : 1.0f;
          if (1 - s > 0) out.push_back({clip(ch[i].clipSlot), weight * (1 - s), run.time});
          if (s > 0) out.push_back({clip(ch[i + 1].clipSlot), weight * s, run.time});
          // An x exactly on a threshold fits two neighbouring spans; stopping at the first keeps
          // the child from being added twice.
          break;
        }
      }
      break;
    }
    case Motion::Kind::Blend2D: {
      // Gradient bands (freeform cartesian): each child's influence falls off
      // toward every other child; the results are normalised.
      const Vector2 p(params_[m.parameterX].f, params_[m.parameterY].f);
      const auto& ch = m.children;
      const size_t first = out.size();
      float total = 0;
      for (size_t i = 0; i < ch.size(); ++i) {
        float w = 1;
        for (size_t j = 0; j < ch.size() && w > 0; ++j) {
          if (i == j) continue;
          const Vector2 ij = ch[j].position - ch[i].position;
          const float len2 = glm::dot(ij, ij);
          // Children at the same position can't limit each other; going on would divide by zero.
          if (len2 <= 0) continue;
          // Influence falls from 1 at the child itself to 0 level with the other child. For
          // children at (0,0) and (1,0) and a point at (0.25,0), the first gets 0.75 and the
          // second 0.25.
          w = std::min(w, std::clamp(1.0f - glm::dot(p - ch[i].position, ij) / len2, 0.0f, 1.0f));
        }
        if (w > 0) {
          out.push_back({clip(ch[i].clipSlot), w, run.time});
          total += w;
        }
      }
      if (total <= 0) {
        out.resize(first);
        return;
      }
      // Only the entries added here are scaled, so that they sum to the given weight; what the
      // caller had in the list stays as it is.
      for (size_t i = first; i < out.size(); ++i) out[i].weight = out[i].weight / total * weight;
      break;
    }
  }
  // An override may leave a slot empty.
  out.erase(std::remove_if(out.begin(), out.end(), [](const Contribution& c) { return c.clip == nullptr; }), out.end());
}

// Seconds for one pass at speed 1. The result is above zero in every case, with 1 second standing
// in for empty motions and clips, because UpdateLayer divides by it.
float Animator::StateLength(int li, int s) const {
  const Motion& m = ctl()->layers[li].states[s].motion;
  if (m.kind == Motion::Kind::None) return 1.0f;
  if (m.kind == Motion::Kind::Clip) {
    const AnimationClip* c = runtime_->Clip(m.clipSlot);
    return c && c->length > 0 ? c->length : 1.0f;
  }
  // A blend tree lasts the weighted mean of its children's lengths.
  std::vector<Contribution>& tmp = contributions_;
  // The shared list may already hold a caller's entries, so this works behind them and cuts its
  // own off again at the end.
  const size_t first = tmp.size();
  Gather(li, StateRun{s, 0, 0, false}, 1.0f, tmp);
  float len = 0, w = 0;
  for (size_t i = first; i < tmp.size(); ++i) {
    float scale = 1;
    for (auto& ch : m.children)
      if (runtime_->Clip(ch.clipSlot) == tmp[i].clip) scale = ch.timeScale != 0 ? std::abs(ch.timeScale) : 1.0f;
    // Clips of 0.8 and 1.2 seconds at weights 0.25 and 0.75 give 0.2 + 0.9 = 1.1 seconds. A
    // child's time scale of 2 would count its clip at half the length.
    len += tmp[i].weight * tmp[i].clip->length / scale;
    w += tmp[i].weight;
  }
  tmp.resize(first);
  return w > 0 && len > 0 ? len / w : 1.0f;
}

// A blend tree takes its looping from its first child, whatever the current weights are.
bool Animator::StateLoops(int li, int s) const {
  const Motion& m = ctl()->layers[li].states[s].motion;
  const int slot = m.kind == Motion::Kind::Clip ? m.clipSlot : (m.children.empty() ? -1 : m.children.front().clipSlot);
  const AnimationClip* c = slot >= 0 ? runtime_->Clip(slot) : nullptr;
  return c && c->loop;
}

AnimatorStateInfo Animator::Info(int li, const StateRun& run) const {
  AnimatorStateInfo info;
  if (run.state < 0) return info;
  const AnimatorState& st = ctl()->layers[li].states[run.state];
  info.fullPathHash = st.fullPathHash;
  info.shortNameHash = st.nameHash;
  info.tagHash = st.tagHash;
  // Not wrapped: the value goes on past 1 as a looping state repeats, so its whole part counts the
  // finished passes.
  info.normalizedTime = static_cast<float>(run.time);
  info.length = StateLength(li, run.state);
  info.speed = st.speed;
  info.speedMultiplier = st.speedParameter >= 0 ? params_[st.speedParameter].f : 1.0f;
  info.loop = StateLoops(li, run.state);
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerRun& L = layers_[layer];
  // Before the first evaluation no state has been entered, so the default state is reported at
  // time 0.
  if (L.cur.state < 0) return Info(layer, StateRun{ctl()->layers[layer].defaultState, 0, 0, true});
  return Info(layer, L.cur);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount() || !layers_[layer].inTransition) return {};
  return Info(layer, layers_[layer].next);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[layer].inTransition;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
  if (!IsInTransition(layer)) return {};
  const LayerRun& L = layers_[layer];
  // A transition with no duration reads as complete, which avoids the division by zero.
  return {L.duration > 0 ? std::min(1.0f, L.elapsed / L.duration) : 1.0f, L.duration};
}

void Animator::GetCurrentAnimatorClipInfo(int layer, std::vector<AnimatorClipInfo>& out) const {
  out.clear();
  if (layer < 0 || layer >= layerCount()) return;
  std::vector<Contribution> tmp;
  const LayerRun& L = layers_[layer];
  StateRun run = L.cur.state < 0 ? StateRun{ctl()->layers[layer].defaultState, 0, 0, true} : L.cur;
  Gather(layer, run, 1.0f, tmp);
  for (auto& c : tmp) out.push_back({c.clip, c.weight});
}

void Animator::GetNextAnimatorClipInfo(int layer, std::vector<AnimatorClipInfo>& out) const {
  out.clear();
  if (!IsInTransition(layer)) return;
  std::vector<Contribution> tmp;
  Gather(layer, layers_[layer].next, 1.0f, tmp);
  for (auto& c : tmp) out.push_back({c.clip, c.weight});
}

float Animator::GetCurrentClipLength(int layer) const {
  std::vector<AnimatorClipInfo> clips;
  GetCurrentAnimatorClipInfo(layer, clips);
  const AnimatorClipInfo* best = nullptr;
  // On equal weights the first clip wins.
  for (auto& c : clips)
    if (!best || c.weight > best->weight) best = &c;
  return best ? best->clip->length : 0.0f;
}

bool Animator::HasState(int layer, int hash) const {
  return layer >= 0 && layer < layerCount() && ctl()->layers[layer].FindState(hash) >= 0;
}

// ---- play requests ------------------------------------------------------------

void Animator::Queue(const char* what, int hash, int layer, float time, float fade, bool fixed) {
  for (int li = 0; li < layerCount(); ++li) {
    if (layer >= 0 && li != layer) continue;
    const int s = ctl()->layers[li].FindState(hash);
    if (s < 0) continue;
    LayerRun& L = layers_[li];
    L.pendingState = s;
    L.pendingTime = time;
    L.pendingFade = fade;
    L.pendingFixed = fixed;
    return;
  }
  const std::string where = layer < 0 ? std::string("any layer") : "layer \"" + GetLayerName(layer) + "\"";
  if (!callName_.empty())
    Warn(fmt::format("{}: no state named \"{}\" in {}", what, callName_, where));
  else
    Warn(fmt::format("{}: no state with hash {} in {}", what, hash, where));
}

void Animator::Play(int hash, int layer, float normalizedTime) {
  // The fade of -1 marks a hard cut. The cross-fades below clamp their length to 0 or more, so
  // ApplyPending can tell the two apart.
  Queue("Play", hash, layer, normalizedTime, -1, false);
}

void Animator::CrossFade(int hash, float d, int layer, float offset) {
  Queue("CrossFade", hash, layer, offset, std::max(0.0f, d), false);
}

void Animator::CrossFadeInFixedTime(int hash, float seconds, int layer, float offset) {
  Queue("CrossFadeInFixedTime", hash, layer, offset, std::max(0.0f, seconds), true);
}

// Drops requests that are still queued; states already playing carry on.
void Animator::StopPlayback() {
  for (auto& L : layers_) L.pendingState = -1;
}

// ---- state machine ------------------------------------------------------------

void Animator::Enter(int li, const StateRun& run) {
  if (run.state < 0) return;
  const AnimatorStateInfo info = Info(li, run);
  for (auto& b : layers_[li].behaviours[run.state])
    Safely("OnStateEnter", gameObject()->name, [&] { b->OnStateEnter(*this, info, li); });
}

void Animator::Exit(int li, const StateRun& run) {
  if (run.state < 0) return;
  const AnimatorStateInfo info = Info(li, run);
  for (auto& b : layers_[li].behaviours[run.state])
    Safely("OnStateExit", gameObject()->name, [&] { b->OnStateExit(*this, info, li); });
}

void Animator::UpdateBehaviours(int li, const StateRun& run) {
  if (run.state < 0 || layers_[li].behaviours[run.state].empty()) return;
  const AnimatorStateInfo info = Info(li, run);
  for (auto& b : layers_[li].behaviours[run.state])
    Safely("OnStateUpdate", gameObject()->name, [&] { b->OnStateUpdate(*this, info, li); });
}

// All conditions have to hold, and then the exit time. Conditions refer to parameters by index,
// and If and IfNot read the same bool for flags and triggers.
bool Animator::Holds(const AnimatorTransition& t, const StateRun& run, bool loops) const {
  for (auto& c : t.conditions) {
    const ParamValue& p = params_[c.parameter];
    const PT type = ctl()->parameters[c.parameter].type;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        ok = p.b;
        break;
      case AnimatorConditionMode::IfNot:
        ok = !p.b;
        break;
      case AnimatorConditionMode::Greater:
        ok = type == PT::Int ? p.i > c.threshold : p.f > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = type == PT::Int ? p.i < c.threshold : p.f < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        ok = p.i == static_cast<int>(c.threshold);
        break;
      case AnimatorConditionMode::NotEqual:
        ok = p.i != static_cast<int>(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  if (!t.hasExitTime) return true;
  const double e = t.exitTime;
  // A negative state speed runs time down, so the exit time is then passed from above.
  const bool backward = run.time < run.prev;
  if (e < 1 && loops) {
    // Below 1 the exit time recurs every pass: it holds when this evaluation crossed it.
    if (!backward) return std::floor(run.time - e) > std::floor(run.prev - e);
    return std::floor(run.prev - e) > std::floor(run.time - e);
  }
  // Without recurrence the exit time stays reached, so conditions that come true later still let
  // the transition through.
  return backward ? run.time <= e : run.time >= e;
}

// Runs for the transition being taken, not for those merely tested, so a trigger that no started
// transition uses stays set.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (auto& c : t.conditions)
    if (ctl()->parameters[c.parameter].type == PT::Trigger) params_[c.parameter].b = false;
}

// The first transition in list order that holds is taken, so the order in the controller is the
// priority. Exit times are measured on the run passed in, which is the source or the destination
// of a running transition.
const AnimatorTransition* Animator::FindTransition(int li, const std::vector<AnimatorTransition>& list,
                                                   const StateRun& run, bool anyState) const {
  const LayerRun& L = layers_[li];
  const bool loops = StateLoops(li, run.state);
  for (auto& t : list) {
    if (anyState && !t.canTransitionToSelf &&
        (t.destination == L.cur.state || (L.inTransition && t.destination == L.next.state)))
      continue;
    // While a transition runs, nothing restarts the state it is entering (the
    // running transition would otherwise interrupt itself).
    if (L.inTransition && t.destination == L.next.state) continue;
    if (Holds(t, run, loops)) return &t;
  }
  return nullptr;
}

// Enters the new state while the old one is still current, so OnStateEnter of the new state comes
// before OnStateExit of the old one. With 0 seconds, a transition started in UpdateLayer finishes
// in that same update.
void Animator::StartTransitionTo(int li, int state, float seconds, float offset, TransitionInterruptionSource src) {
  LayerRun& L = layers_[li];
  L.next = StateRun{state, offset, offset, true};
  L.inTransition = true;
  L.elapsed = 0;
  L.duration = std::max(0.0f, seconds);
  L.interruption = src;
  Enter(li, L.next);
}

void Animator::StartTransition(int li, const AnimatorTransition& t, bool fromNext) {
  LayerRun& L = layers_[li];
  // Cleared before any callback, so a trigger set again in OnStateEnter or OnStateExit survives
  // for a later transition.
  ConsumeTriggers(t);
  if (L.inTransition) {
    // An interruption: the source's transition drops the old destination; the
    // destination's own transition makes it the source.
    if (fromNext) {
      Exit(li, L.cur);
      L.cur = L.next;
    } else {
      Exit(li, L.next);
    }
    L.inTransition = false;
  }
  // A duration that isn't fixed is a share of the source state's length: 0.25 of a 2 second state
  // fades for 0.5 seconds. After an interruption from the destination, L.cur is already the new
  // source.
  const float seconds = t.fixedDuration ? t.duration : t.duration * StateLength(li, L.cur.state);
  StartTransitionTo(li, t.destination, seconds, t.offset, t.interruption);
}

void Animator::FinishTransition(int li) {
  LayerRun& L = layers_[li];
  Exit(li, L.cur);
  // The new state keeps the time it reached during the fade and doesn't start over.
  L.cur = L.next;
  L.next = StateRun{};
  L.inTransition = false;
}

void Animator::ApplyPending(int li) {
  LayerRun& L = layers_[li];
  if (L.pendingState < 0) return;
  const int s = L.pendingState;
  // Cleared before the callbacks run, so a Play from OnStateEnter or OnStateExit is queued for the
  // next evaluation and isn't lost.
  L.pendingState = -1;
  // A cross-fade with no current state has nothing to fade from and becomes a hard cut.
  if (L.pendingFade < 0 || L.cur.state < 0) {
    // A time of NaN means none was given: the state keeps its time if it is already current and
    // otherwise starts at 0.
    double t = std::isnan(L.pendingTime) ? (L.cur.state == s ? L.cur.time : 0.0) : L.pendingTime;
    if (L.inTransition) {
      Exit(li, L.next);
      L.inTransition = false;
    }
    // Playing the current state without a time changes nothing. With a time it is left and entered
    // again, callbacks included.
    if (L.cur.state != s || !std::isnan(L.pendingTime)) {
      Exit(li, L.cur);
      L.cur = StateRun{s, t, t, true};
      Enter(li, L.cur);
    }
    return;
  }
  // A fade requested during a transition gives up the old destination and starts from the source
  // state.
  if (L.inTransition) {
    Exit(li, L.next);
    L.inTransition = false;
  }
  const float seconds = L.pendingFixed ? L.pendingFade : L.pendingFade * StateLength(li, L.cur.state);
  StartTransitionTo(li, s, seconds, L.pendingTime, TransitionInterruptionSource::None);
}

void Animator::UpdateLayer(int li, float dt) {
  const AnimatorControllerLayer& layer = ctl()->layers[li];
  LayerRun& L = layers_[li];
  // Runs once per build or reset of the layer, ahead of the first state's OnStateEnter.
  if (!L.entered) {
    L.entered = true;
    for (auto& b : L.machineBehaviours)
      Safely("OnStateMachineEnter", gameObject()->name,
             [&] { b->OnStateMachineEnter(*this, engine::StringToHash(layer.name)); });
    // A Play queued before the first evaluation replaces the default state.
    if (L.cur.state < 0 && L.pendingState < 0) {
      L.cur = StateRun{layer.defaultState, 0, 0, true};
      Enter(li, L.cur);
    }
  }
  // Taken before time advances, so a requested state moves on by this step too. From here on L.cur
  // holds a state, which the code below relies on when indexing.
  ApplyPending(li);

  auto advance = [&](StateRun& r) {
    r.prev = r.time;
    // Time in passes: a step of 0.1 seconds at speed 2 in a 0.5 second state adds 0.4.
    r.time += static_cast<double>(dt) * StateSpeed(li, r.state) / StateLength(li, r.state);
  };
  advance(L.cur);
  if (L.inTransition) {
    advance(L.next);
    L.elapsed += dt;
  }

  // Any-state transitions come before the state's own and are tried during a running transition as
  // well, whatever its interruption source is.
  const AnimatorTransition* t = FindTransition(li, layer.anyStateTransitions, L.cur, true);
  bool fromNext = false;
  if (!t) {
    using IS = TransitionInterruptionSource;
    if (!L.inTransition) {
      t = FindTransition(li, layer.states[L.cur.state].transitions, L.cur, false);
    } else {
      auto src = [&] { return FindTransition(li, layer.states[L.cur.state].transitions, L.cur, false); };
      auto dst = [&] { return FindTransition(li, layer.states[L.next.state].transitions, L.next, false); };
      switch (L.interruption) {
        case IS::None:
          break;
        case IS::Source:
          t = src();
          break;
        case IS::Destination:
          t = dst();
          fromNext = t != nullptr;
          break;
        case IS::SourceThenDestination:
          t = src();
          // fromNext tells StartTransition which run stays as the source; it has to be set exactly
          // when the transition was found on the destination.
          if (!t && (t = dst())) fromNext = true;
          break;
        case IS::DestinationThenSource:
          if ((t = dst()))
            fromNext = true;
          else
            t = src();
          break;
      }
    }
  }
  if (t) StartTransition(li, *t, fromNext);

  // Collected after a transition may have started. The new destination hasn't advanced yet, so it
  // can add just the events lying exactly at its start time.
  CollectEvents(li, L.cur);
  if (L.inTransition) CollectEvents(li, L.next);

  UpdateBehaviours(li, L.cur);
  if (L.inTransition) UpdateBehaviours(li, L.next);
  // Checked after the updates, so the outgoing state gets a last OnStateUpdate before its
  // OnStateExit.
  if (L.inTransition && L.elapsed >= L.duration) FinishTransition(li);
  // Fresh lets an event exactly at the start time through once; left set, it would let that event
  // through again.
  L.cur.fresh = false;
  L.next.fresh = false;
}

void Animator::CollectEvents(int li, const StateRun& run) {
  // Events come from the heaviest clip of the state, so a blend of two walk
  // cycles steps once per foot.
  const size_t first = contributions_.size();
  Gather(li, run, 1.0f, contributions_);
  const Contribution* best = nullptr;
  for (size_t i = first; i < contributions_.size(); ++i)
    if (!best || contributions_[i].weight > best->weight) best = &contributions_[i];
  const AnimationClip* clip = best ? best->clip : nullptr;
  contributions_.resize(first);
  if (!clip || clip->events.empty()) return;
  const double a = run.prev, b = run.time;
  // A paused state sends nothing, but a state just entered still sends an event lying at its
  // start.
  if (a == b && !run.fresh) return;
  const bool loop = clip->loop;
  if (std::abs(b - a) >= 1.0 && loop) {
    // More than a pass in one step: each event once.
    for (auto& e : clip->events) events_.push_back({&e, clip});
    return;
  }
  // The start of the step is excluded and its end included, so an event at the border of two steps
  // is sent once. In a loop from 0.9 to 1.2, an event at 0.1 takes floor(0.8) = 0 to floor(1.1) =
  // 1 and is sent.
  auto crossed = [&](double e) {
    if (b >= a) {
      if (!loop) return (run.fresh ? a <= e : a < e) && e <= b;
      return std::floor(b - e) > std::floor(a - e) || (run.fresh && a == e);
    }
    if (!loop) return b <= e && e < a;
    return std::floor(a - e) > std::floor(b - e);
  };
  // In a step from 0.9 to 1.2 the first loop sends an event at 0.95 and the second one at 0.1,
  // which is the order in which they are passed.
  if (b >= a) {
    // Crossing a loop boundary, the events after a come before those up to b.
    const double fa = a - std::floor(a);
    for (auto& e : clip->events)
      if (loop ? (e.time >= fa && crossed(e.time)) : crossed(e.time)) events_.push_back({&e, clip});
    if (loop)
      for (auto& e : clip->events)
        if (e.time < fa && crossed(e.time)) events_.push_back({&e, clip});
  } else {
    // Time runs backwards here, so the later events are passed first.
    for (auto it = clip->events.rbegin(); it != clip->events.rend(); ++it)
      if (crossed(it->time)) events_.push_back({&*it, clip});
  }
}

// ---- pose -----------------------------------------------------------------------

void Animator::SamplePose() {
  // Each evaluation starts from the recorded default pose, not from the bones as they stand, so
  // layer blending doesn't build up from frame to frame.
  for (size_t i = 0; i < bindings_.size(); ++i)
    pose_[i] = {bindings_[i].defaultPosition, bindings_[i].defaultRotation, bindings_[i].defaultScale};
  parameterBlend_.resize(params_.size());
  for (auto& p : parameterBlend_) p = CurveBlend{};
  for (auto& f : fieldBindings_) f.set = false;
  // A layer's curve values go over the layers below by its weight (the first one to drive a value sets it).
  auto blendLayer = [](float& sum, float& weight, float& value, bool& set, float lw) {
    if (weight <= 0) return;
    // Uncovered weight falls back to the layers below: a value of 6 at weight 0.4 over 2 gives 2.4
    // + 2 * 0.6 = 3.6. With nothing below, the sum is divided by its weight, so the value isn't
    // pulled towards 0.
    const float mine = weight < 1 && set ? sum + value * (1 - weight) : sum / weight;
    value = set ? value + (mine - value) * lw : mine;
    set = true;
    // Cleared so that the next layer starts its own sum.
    sum = weight = 0;
  };
  for (int li = 0; li < layerCount(); ++li) {
    const LayerRun& L = layers_[li];
    const float lw = li == 0 ? 1.0f : L.weight;
    if (lw <= 0) continue;
    contributions_.clear();
    // The destination's share: 0.1 seconds into a 0.4 second transition it is 0.25, and the source
    // keeps 0.75.
    const float tw = L.inTransition ? (L.duration > 0 ? std::min(1.0f, L.elapsed / L.duration) : 1.0f) : 0.0f;
    Gather(li, L.cur, 1.0f - tw, contributions_);
    if (L.inTransition) Gather(li, L.next, tw, contributions_);
    if (contributions_.empty()) continue;
    // Sums belong to a single layer; the result so far is carried in pose_.
    for (auto& a : accum_) a = Accum{};
    for (const Contribution& c : contributions_) {
      const std::vector<int>& map = ClipBindings(c.clip);
      const float len = c.clip->length;
      const double nt = c.normalizedTime;
      // Looping clips use the fraction of the pass, others hold their first or last frame outside
      // 0 to 1. Multiplied by the length, this gives seconds for the tracks and curves.
      const float t = (c.clip->loop ? Frac(nt) : static_cast<float>(std::clamp(nt, 0.0, 1.0))) * len;
      if (!c.clip->fieldCurves.empty()) {
        const std::vector<int>& fields = ClipFieldBindings(c.clip);
        for (size_t k = 0; k < fields.size(); ++k) {
          FieldBinding& f = fieldBindings_[fields[k]];
          f.sum += c.clip->fieldCurves[k].curve.Evaluate(t) * c.weight;
          f.weight += c.weight;
        }
      }
      if (!c.clip->parameterCurves.empty()) {
        const std::vector<int>& slots = ClipParameterSlots(c.clip);
        for (size_t k = 0; k < slots.size(); ++k) {
          if (slots[k] < 0) continue;
          CurveBlend& p = parameterBlend_[slots[k]];
          p.sum += c.clip->parameterCurves[k].curve.Evaluate(t) * c.weight;
          p.weight += c.weight;
        }
      }
      for (size_t k = 0; k < map.size(); ++k) {
        const int b = map[k];
        if (b < 0) continue;
        const BoneTrack& tr = c.clip->tracks[k];
        Accum& a = accum_[b];
        if (!tr.position.empty()) {
          a.p += tr.position.Sample(t) * c.weight;
          a.wp += c.weight;
        }
        if (!tr.rotation.empty()) {
          Quaternion q = tr.rotation.Sample(t);
          // q and -q are the same rotation. Turning each sample to the side of the pose below
          // keeps opposite signs from cancelling in the sum.
          if (glm::dot(q, pose_[b].q) < 0) q = -q;
          a.q = a.q + q * c.weight;
          a.wq += c.weight;
        }
        if (!tr.scale.empty()) {
          a.s += tr.scale.Sample(t) * c.weight;
          a.ws += c.weight;
        }
      }
    }
    for (size_t b = 0; b < bindings_.size(); ++b) {
      const Accum& a = accum_[b];
      Pose& out = pose_[b];
      // Weight the clips do not cover (a clip without this bone mid-blend) keeps
      // the pose of the layers below.
      if (a.wp > 0) {
        // With 0.75 of the weight covered, a quarter of the pose below fills the rest. From 1 up,
        // dividing by the weight takes out rounding excess. The layer's own weight is applied
        // afterwards.
        const Vector3 p = a.wp < 1 ? a.p + out.p * (1 - a.wp) : a.p / a.wp;
        out.p = glm::mix(out.p, p, lw);
      }
      if (a.wq > 0) {
        Quaternion q = a.wq < 1 ? a.q + out.q * (1 - a.wq) : a.q;
        q = glm::normalize(q);
        // q was aligned with out.q while summing, so a normalised lerp blends the short way.
        out.q = lw >= 1 ? q : glm::normalize(out.q * (1 - lw) + q * lw);
      }
      if (a.ws > 0) {
        const Vector3 s = a.ws < 1 ? a.s + out.s * (1 - a.ws) : a.s / a.ws;
        out.s = glm::mix(out.s, s, lw);
      }
    }
    for (auto& f : fieldBindings_) blendLayer(f.sum, f.weight, f.value, f.set, lw);
    for (auto& p : parameterBlend_) blendLayer(p.sum, p.weight, p.value, p.set, lw);
  }
  // Written after the state machines have run, so a transition that tests a curve-driven parameter
  // sees this value in the next evaluation. It overwrites what SetFloat stored earlier.
  for (size_t i = 0; i < parameterBlend_.size(); ++i)
    if (parameterBlend_[i].set) params_[i].f = parameterBlend_[i].value;
  WriteCurveFields();
  for (size_t b = 0; b < bindings_.size(); ++b) {
    const Binding& bd = bindings_[b];
    // A bone destroyed since it was bound reads as null and is passed over.
    SceneObject* o = bd.object.Get();
    if (!o) continue;
    Transform* t = o->transform();
    if (bd.usesPosition) t->SetLocalPosition(pose_[b].p);
    if (bd.usesRotation) t->SetLocalRotation(pose_[b].q);
    if (bd.usesScale) t->SetLocalScale(pose_[b].s);
  }
}

// ---- root motion ------------------------------------------------------------------

RootDelta Animator::BaseRootMotion() {
  if (layers_.empty()) return {};
  const LayerRun& L = layers_[0];
  const float tw = L.inTransition ? (L.duration > 0 ? std::min(1.0f, L.elapsed / L.duration) : 1.0f) : 0.0f;
  Vector3 p(0);
  Quaternion q(0, 0, 0, 0);
  float wq = 0;
  auto add = [&](const StateRun& run, float w) {
    if (run.state < 0 || w <= 0) return;
    contributions_.clear();
    Gather(0, run, w, contributions_);
    for (auto& c : contributions_) {
      const RootDelta d = c.clip->RootMotion(run.prev, run.time);
      p += d.position * c.weight;
      Quaternion r = d.rotation;
      // A step's turn lies near identity, so keeping w positive puts all the quaternions on one
      // side and their sum doesn't cancel.
      if (r.w < 0) r = -r;
      q = q + r * c.weight;
      wq += c.weight;
    }
  };
  add(L.cur, 1 - tw);
  if (L.inTransition) add(L.next, tw);
  RootDelta out;
  out.position = p;
  // Without rotation to average, identity is returned, since normalising a zero quaternion would
  // give NaN.
  out.rotation = wq > 0 && glm::length(q) > 0 ? glm::normalize(q) : Quaternion(1, 0, 0, 0);
  return out;
}

bool Animator::hasRootMotion() const {
  if (!runtime_) return false;
  for (auto& c : ctl()->clips)
    if (c->hasRootMotion()) return true;
  return false;
}

// The present position plus this step's movement, which is where the built-in root motion would
// put the object. Read in OnAnimatorMove, it is the place to move to.
Vector3 Animator::rootPosition() const { return transform()->position() + deltaPosition_; }
Quaternion Animator::rootRotation() const { return glm::normalize(transform()->rotation() * deltaRotation_); }

void Animator::ApplyBuiltinRootMotion() {
  Transform* t = transform();
  t->SetPositionAndRotation(t->position() + deltaPosition_, glm::normalize(t->rotation() * deltaRotation_));
}

void Animator::RootMotionPass(float dt) {
  const RootDelta d = BaseRootMotion();
  const Quaternion rot = transform()->rotation();
  // The clip's movement is in the object's own directions and is turned into world space by its
  // rotation. The turn stays local and is multiplied on the right when applied.
  deltaPosition_ = rot * d.position;
  deltaRotation_ = d.rotation;
  if (dt > 0) {
    velocity_ = deltaPosition_ / dt;
    const float angle = glm::angle(d.rotation);
    const Vector3 axis = glm::axis(d.rotation);
    // Radians per second about a world axis. Below this angle the axis is undefined, so the
    // velocity is set to zero.
    angularVelocity_ = angle > 1e-6f ? rot * axis * (angle / dt) : Vector3(0);
  } else {
    velocity_ = angularVelocity_ = Vector3(0);
  }
  RefreshHandlers();
  scratch_.clear();
  for (Behaviour* b : moveHandlers_)
    if (b->isActiveAndEnabled()) scratch_.push_back(b);
  // Decided before the calls: one enabled handler takes over the movement for this step, even if
  // it throws, and the built-in motion is then not applied.
  const bool handled = !scratch_.empty();
  for (Component* c : scratch_)
    World::Guard(c, "OnAnimatorMove", [&] { static_cast<Behaviour*>(c)->OnAnimatorMove(); });
  if (!handled && applyRootMotion) ApplyBuiltinRootMotion();
}

void Animator::RefreshHandlers() {
  // The object's components rarely change: the casts are redone only when they do
  // (instance ids, since a new component may reuse a destroyed one's address).
  const auto& comps = gameObject()->components();
  // Ids are compared in order, so moving components about also causes a rebuild, and handlers are
  // called in component order.
  bool same = comps.size() == componentSnapshot_.size();
  for (size_t i = 0; same && i < comps.size(); ++i) same = comps[i]->GetInstanceID() == componentSnapshot_[i];
  if (same) return;
  componentSnapshot_.clear();
  moveHandlers_.clear();
  ikHandlers_.clear();
  for (auto& c : comps) {
    componentSnapshot_.push_back(c->GetInstanceID());
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (!b) continue;
    if (dynamic_cast<IAnimatorMoveHandler*>(c.get())) moveHandlers_.push_back(b);
    if (dynamic_cast<IAnimatorIKHandler*>(c.get())) ikHandlers_.push_back(b);
  }
}

// ---- IK ------------------------------------------------------------------------------

Vector3 Animator::GetIKPosition(AvatarIKGoal g) const {
  const anim::TwoBoneGoal& goal = goals_[static_cast<int>(g)];
  // A goal with weight is returned as set; otherwise the bone's present position is, so a handler
  // can start from the animated pose.
  if (goal.positionWeight > 0) return goal.position;
  // The order has to match the values of AvatarIKGoal, which are used as the index; the chains in
  // IKPass follow the same order.
  static constexpr HumanBodyBones ends[] = {HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot,
                                            HumanBodyBones::LeftHand, HumanBodyBones::RightHand};
  Transform* t = GetBoneTransform(ends[static_cast<int>(g)]);
  return t ? t->position() : goal.position;
}

Quaternion Animator::GetIKRotation(AvatarIKGoal g) const {
  const anim::TwoBoneGoal& goal = goals_[static_cast<int>(g)];
  if (goal.rotationWeight > 0) return goal.rotation;
  static constexpr HumanBodyBones ends[] = {HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot,
                                            HumanBodyBones::LeftHand, HumanBodyBones::RightHand};
  Transform* t = GetBoneTransform(ends[static_cast<int>(g)]);
  return t ? t->rotation() : goal.rotation;
}

void Animator::IKPass() {
  bool any = false;
  for (auto& l : ctl()->layers) any |= l.ikPass;
  if (!any || !isHuman()) return;
  // Weights last for one pass, so a handler has to set them in each OnAnimatorIK; a goal it leaves
  // alone has no effect.
  for (auto& g : goals_) g.positionWeight = g.rotationWeight = g.hintWeight = 0;
  lookAt_.weight = 0;
  // Handlers are called once for each layer with an IK pass, and the goals are solved once after
  // all of them. When two layers set the same goal, the later one stands.
  for (int li = 0; li < layerCount(); ++li) {
    if (!ctl()->layers[li].ikPass) continue;
    RefreshHandlers();
    scratch_.clear();
    for (Behaviour* b : ikHandlers_)
      if (b->isActiveAndEnabled()) scratch_.push_back(b);
    for (Component* c : scratch_)
      World::Guard(c, "OnAnimatorIK", [&] { static_cast<Behaviour*>(c)->OnAnimatorIK(li); });
  }
  using H = HumanBodyBones;
  // The look-at comes before the limbs: it can turn the spine and chest, which carry the arms, and
  // would pull hands already solved off their goals.
  if (lookAt_.weight > 0) {
    auto look = [&](H h) { return anim::LookAtBone{GetBoneTransform(h), boneForward_[static_cast<int>(h)]}; };
    const anim::LookAtBone body[] = {look(H::Spine), look(H::Chest), look(H::UpperChest), look(H::Neck)};
    const anim::LookAtBone eyes[] = {look(H::LeftEye), look(H::RightEye)};
    anim::SolveLookAt(body, look(H::Head), eyes, lookAtPosition_, lookAt_, transform()->forward());
  }
  static constexpr H chains[4][3] = {{H::LeftUpperLeg, H::LeftLowerLeg, H::LeftFoot},
                                     {H::RightUpperLeg, H::RightLowerLeg, H::RightFoot},
                                     {H::LeftUpperArm, H::LeftLowerArm, H::LeftHand},
                                     {H::RightUpperArm, H::RightLowerArm, H::RightHand}};
  for (int g = 0; g < 4; ++g) {
    const anim::TwoBoneGoal& goal = goals_[g];
    if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
    anim::SolveTwoBone(GetBoneTransform(chains[g][0]), GetBoneTransform(chains[g][1]), GetBoneTransform(chains[g][2]),
                       goal);
  }
}

// ---- evaluation -------------------------------------------------------------------------

void Animator::Evaluate(float deltaTime) {
  // The last test stops a callback from starting a nested evaluation, which would run over the
  // shared lists and the state being advanced.
  if (!runtime_ || !gameObject() || evaluating_) return;
  // Binds on first use when Awake hasn't run yet.
  if (!bound_) Bind();
  {
    // Cleared however the evaluation ends, so one throwing receiver cannot stop the animator for good.
    struct Evaluating {
      bool& flag;
      explicit Evaluating(bool& f) : flag(f) { flag = true; }
      ~Evaluating() { flag = false; }
    } guard(evaluating_);
    const float dt = deltaTime * speed;
    // All layers advance before anything is sampled, so the pose shows the states and weights
    // reached in this step.
    for (int li = 0; li < layerCount(); ++li) UpdateLayer(li, dt);
    SamplePose();
    // Sent after the pose, so a receiver sees the bones where the event happens.
    for (size_t i = 0; i < events_.size(); ++i) {
      const PendingEvent e = events_[i];
      bool received = true;
      Safely("animation event", gameObject()->name,
             [&] { received = reflect::Registry::SendMessage(gameObject(), e.event->function, e.event->argument); });
      if (!received)
        Warn(fmt::format("clip \"{}\" calls \"{}\", which no component of the object declares", e.clip->name,
                         e.event->function));
    }
    events_.clear();
    // Gets the time without the speed factor: at speed 2 the clips move twice as far in the same
    // real time, and the velocities come out doubled as they should.
    RootMotionPass(deltaTime);
    IKPass();
  }
  // Outside the block on purpose: with evaluating_ still set, the call would just queue the
  // controller again.
  if (swapPending_) {
    swapPending_ = false;
    SetRuntimeAnimatorController(std::move(pendingController_));
  }
}

}  // namespace engine

ENGINE_ENUM(engine::AnimatorCullingMode, {"AlwaysAnimate", engine::AnimatorCullingMode::AlwaysAnimate},
            {"CullUpdateTransforms", engine::AnimatorCullingMode::CullUpdateTransforms},
            {"CullCompletely", engine::AnimatorCullingMode::CullCompletely});
ENGINE_ENUM(engine::AnimatorUpdateMode, {"Normal", engine::AnimatorUpdateMode::Normal},
            {"AnimatePhysics", engine::AnimatorUpdateMode::AnimatePhysics},
            {"UnscaledTime", engine::AnimatorUpdateMode::UnscaledTime});

ENGINE_REFLECT_AS(engine::Animator, engine::Behaviour, "Animator") {
  t.Field("controller", &engine::Animator::controller);
  t.Field("avatar", &engine::Animator::avatar);
  t.Field("applyRootMotion", &engine::Animator::applyRootMotion);
  t.Field("updateMode", &engine::Animator::updateMode);
  t.Field("speed", &engine::Animator::speed);
  t.Field("keepAnimatorStateOnDisable", &engine::Animator::keepAnimatorStateOnDisable);
  t.Field("cullingMode", &engine::Animator::cullingMode);
  t.Method("Rebind", &engine::Animator::Rebind);
}
