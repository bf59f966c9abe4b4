#pragma once
// Animator controllers: parameters, layers, states with a clip or a blend tree,
// transitions and the state behaviours attached to states. A controller is data
// under data/anim/ and is shared read-only by every animator that uses it; each
// animator keeps its own parameter values, state times and behaviour instances.
//
//   { "parameters": [ { "name": "Forward", "type": "Float", "default": 0 },
//                     { "name": "Jump", "type": "Trigger" } ],
//     "layers": [ { "name": "Base Layer", "weight": 1, "ikPass": true, "defaultState": "Idle",
//       "behaviours": [ { "type": "SomeStateMachineBehaviour" } ],
//       "anyState": [ { "to": "Die", "conditions": [ { "parameter": "Die", "mode": "If" } ] } ],
//       "states": [
//         { "name": "Idle", "tag": "Ground", "clip": "anim/clips/idle.json",
//           "transitions": [ { "to": "Move", "conditions": [ { "parameter": "Forward", "mode": "Greater", "threshold":
//           0.1 } ],
//                              "duration": 0.25, "fixedDuration": true, "hasExitTime": false,
//                              "exitTime": 0.9, "offset": 0, "interruption": "None" } ] },
//         { "name": "Move", "speed": 1, "speedParameter": "MoveSpeed",
//           "blendTree": { "type": "1D", "parameter": "Forward",
//                          "children": [ { "clip": "anim/clips/walk.json", "threshold": 0.5 },
//                                        { "clip": "anim/clips/run.json", "threshold": 1 } ] },
//           "behaviours": [ { "type": "PlaySoundOnAnimation", "volume": 0.5 } ] } ] } ] }
//
// 2D blend trees: "type": "2D", "parameterX", "parameterY", children with "position": [x, y].
// A transition "to": "Exit" returns to the layer's default state. A state's clip
// names a slot (the clip's name) that override controllers can fill with another clip.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/reflect/Json.h"

namespace engine {

// Names to hashes, as the animator addresses parameters and states.
int StringToHash(std::string_view name);

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
enum class TransitionInterruptionSource { None, Source, Destination, SourceThenDestination, DestinationThenSource };

struct AnimatorCondition {
  int parameter = -1;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int destination = -1;  // state index in the layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0.25f;
  bool fixedDuration = true;  // seconds; otherwise a fraction of the source state's length
  float offset = 0;           // normalized start time in the destination
  TransitionInterruptionSource interruption = TransitionInterruptionSource::None;
  bool canTransitionToSelf = true;  // any-state transitions only
};

struct BlendChild {
  int clipSlot = -1;
  float threshold = 0;
  Vector2 position{0, 0};
  float timeScale = 1;
};

struct Motion {
  enum class Kind { None, Clip, Blend1D, Blend2D } kind = Kind::None;
  int clipSlot = -1;
  int parameterX = -1, parameterY = -1;
  std::vector<BlendChild> children;  // 1D: sorted by threshold
};

// A state behaviour as data: its registered type and field values.
struct BehaviourSpec {
  std::string type;
  Json fields;
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  int fullPathHash = 0;  // "Layer.State"
  std::string tag;
  int tagHash = 0;
  float speed = 1;
  int speedParameter = -1;
  Motion motion;
  std::vector<AnimatorTransition> transitions;
  std::vector<BehaviourSpec> behaviours;
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1;
  bool ikPass = false;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;
  std::vector<BehaviourSpec> behaviours;  // on the layer's state machine
  int FindState(int hash) const;          // short name or full path hash; -1 when absent
};

class AnimatorController {
 public:
  std::string file;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;
  // Clip slots: every distinct clip the states name, by the clip's name.
  std::vector<std::shared_ptr<const AnimationClip>> clips;

  int FindParameter(int hash) const;
  int FindClipSlot(std::string_view clipName) const;

  static std::shared_ptr<AnimatorController> FromJson(const Json& j, const std::string& file);
};

// What an animator runs: a controller, or an override controller over one.
class RuntimeAnimatorController {
 public:
  virtual ~RuntimeAnimatorController() = default;
  virtual const AnimatorController& controller() const = 0;
  virtual const AnimationClip* Clip(int slot) const = 0;
  virtual bool isOverride() const { return false; }
  const std::string& name() const { return controller().file; }

  // A controller or override controller under data/ by path, loaded once.
  // Override files read { "controller": "anim/base.json", "overrides": { "Attack": "anim/clips/punch.json" } }.
  static std::shared_ptr<const RuntimeAnimatorController> Load(const std::string& path);
};

class PlainController final : public RuntimeAnimatorController {
 public:
  explicit PlainController(std::shared_ptr<const AnimatorController> c) : c_(std::move(c)) {}
  const AnimatorController& controller() const override { return *c_; }
  const AnimationClip* Clip(int slot) const override;

 private:
  std::shared_ptr<const AnimatorController> c_;
};

// Replaces the clips of named slots; every other slot plays the base's clip.
class AnimatorOverrideController final : public RuntimeAnimatorController {
 public:
  explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base);
  const AnimatorController& controller() const override { return base_->controller(); }
  const AnimationClip* Clip(int slot) const override;
  bool isOverride() const override { return true; }
  const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const { return base_; }

  // The slot named by the base clip's name; an unknown slot is logged and ignored
  // (false). A null clip restores the base clip.
  bool SetClip(std::string_view slotName, std::shared_ptr<const AnimationClip> clip);
  const AnimationClip* GetClip(std::string_view slotName) const;
  int overridesCount() const;

 private:
  std::shared_ptr<const RuntimeAnimatorController> base_;
  std::vector<std::shared_ptr<const AnimationClip>> overrides_;  // by slot; null = base
};

}  // namespace engine
