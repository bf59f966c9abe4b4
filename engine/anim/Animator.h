#pragma once
// The animator: runs a controller's state machines on the skeleton under its
// object, hands root motion and IK to hooks on the object, and calls clip events
// by name on the object's components.
//
// In data: { "type": "Animator", "controller": { "$asset": "anim/hero.json" },
//            "avatar": { "$asset": "anim/humanoid.json" }, "applyRootMotion": true,
//            "updateMode": "AnimatePhysics" }
//
// One evaluation (Phase::Animate, or each fixed step for AnimatePhysics):
//   1. queued Play / CrossFade requests take effect;
//   2. each layer's state times advance; any-state transitions, then the current
//      state's, are tested in order and the first that holds starts (its triggers
//      are consumed); state behaviours are called (see StateMachineBehaviour.h);
//   3. the pose is sampled and written to the bones (the base layer, then each
//      layer over it by its weight on the bones its clips animate);
//   4. clip events crossed in this evaluation are sent, in time order;
//   5. root motion (from the base layer): components of the object that implement
//      IAnimatorMoveHandler get OnAnimatorMove() and apply it themselves; without
//      one, applyRootMotion moves the transform;
//   6. IK: for each layer with an IK pass, components implementing
//      IAnimatorIKHandler get OnAnimatorIK(layer) to set goals; then look-at and
//      the two-bone limbs are solved on the humanoid bones.
// The engine cannot see which behaviours override OnAnimatorMove / OnAnimatorIK,
// so a behaviour that wants them also derives from the marker interface:
//
//   class AnimationController : public engine::Behaviour, public engine::IAnimatorMoveHandler { ... };
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/anim/Controller.h"
#include "engine/anim/IK.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/Codec.h"

namespace engine {

class Renderer;
namespace anim {
class AnimationSystem;
}

class IAnimatorMoveHandler {
 public:
  virtual ~IAnimatorMoveHandler() = default;
};
class IAnimatorIKHandler {
 public:
  virtual ~IAnimatorIKHandler() = default;
};

enum class AnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };
// Off screen (no renderer under the animator seen in the last frame):
// AlwaysAnimate evaluates as on screen; CullUpdateTransforms evaluates every
// few frames by the time saved up, so states, events and root motion keep
// pace; CullCompletely stops until seen again. An animator with no renderer
// under it counts as seen.
enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint { LeftKnee, RightKnee, LeftElbow, RightElbow };

struct AnimatorStateInfo {
  int fullPathHash = 0;
  int shortNameHash = 0;
  int tagHash = 0;
  float normalizedTime = 0;  // whole loops before the point; negative when played backward
  float length = 0;          // seconds of one pass at speed 1
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;
  bool IsName(std::string_view name) const {
    const int h = StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
  }
  bool IsTag(std::string_view tag) const { return StringToHash(tag) == tagHash; }
};

struct AnimatorClipInfo {
  const AnimationClip* clip = nullptr;
  float weight = 0;
};

struct AnimatorTransitionInfo {
  float normalizedTime = 0;  // progress, 0..1
  float duration = 0;        // seconds
};

class Animator : public Behaviour {
 public:
  // Fields, in data order.
  reflect::AssetRef controller;
  reflect::AssetRef avatar;
  bool applyRootMotion = false;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  float speed = 1;
  bool keepAnimatorStateOnDisable = false;
  AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

  Animator();
  ~Animator() override;

  // Hooks.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static int StringToHash(std::string_view name) { return engine::StringToHash(name); }

  // Parameters, by name or by hash. An unknown name or a wrong kind is logged once
  // and ignored (reads give 0 / false).
  void SetFloat(std::string_view name, float value) {
    const NameForLog n(this, name);
    SetFloat(StringToHash(name), value);
  }
  void SetFloat(int id, float value);
  // Moves toward value, reaching it in about dampTime.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    const NameForLog n(this, name);
    SetFloat(StringToHash(name), value, dampTime, deltaTime);
  }
  void SetFloat(int id, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const {
    const NameForLog n(this, name);
    return GetFloat(StringToHash(name));
  }
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int value) {
    const NameForLog n(this, name);
    SetInteger(StringToHash(name), value);
  }
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const {
    const NameForLog n(this, name);
    return GetInteger(StringToHash(name));
  }
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value) {
    const NameForLog n(this, name);
    SetBool(StringToHash(name), value);
  }
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const {
    const NameForLog n(this, name);
    return GetBool(StringToHash(name));
  }
  bool GetBool(int id) const;
  void SetTrigger(std::string_view name) {
    const NameForLog n(this, name);
    SetTrigger(StringToHash(name));
  }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) {
    const NameForLog n(this, name);
    ResetTrigger(StringToHash(name));
  }
  void ResetTrigger(int id);
  // True for a float parameter that a curve of one of the controller's clips
  // drives (set from the blended curves each evaluation, over any SetFloat).
  bool IsParameterControlledByCurve(std::string_view name) const {
    return IsParameterControlledByCurve(StringToHash(name));
  }
  bool IsParameterControlledByCurve(int id) const;
  int parameterCount() const;
  const AnimatorControllerParameter* GetParameter(int index) const;

  // Layers.
  int layerCount() const { return static_cast<int>(layers_.size()); }
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // State info.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // all zero outside a transition
  bool IsInTransition(int layer) const;
  AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
  void GetCurrentAnimatorClipInfo(int layer, std::vector<AnimatorClipInfo>& out) const;
  void GetNextAnimatorClipInfo(int layer, std::vector<AnimatorClipInfo>& out) const;
  // The length of the heaviest clip of the current state (0 without a clip).
  float GetCurrentClipLength(int layer) const;
  bool HasState(int layer, int stateHash) const;

  // Playing. Requests take effect at the next evaluation. layer -1: the first
  // layer that has the state. NaN normalized time: from the start, or the present
  // time when the state already plays.
  static constexpr float KeepTime = std::numeric_limits<float>::quiet_NaN();
  void Play(std::string_view state, int layer = -1, float normalizedTime = KeepTime) {
    const NameForLog n(this, state);
    Play(StringToHash(state), layer, normalizedTime);
  }
  void Play(int stateHash, int layer = -1, float normalizedTime = KeepTime);
  // Duration as a fraction of the current state's length.
  void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0) {
    const NameForLog n(this, state);
    CrossFade(StringToHash(state), normalizedDuration, layer, normalizedTimeOffset);
  }
  void CrossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0);
  void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float normalizedTimeOffset = 0) {
    const NameForLog n(this, state);
    CrossFadeInFixedTime(StringToHash(state), seconds, layer, normalizedTimeOffset);
  }
  void CrossFadeInFixedTime(int stateHash, float seconds, int layer = -1, float normalizedTimeOffset = 0);
  // Drops queued Play / CrossFade requests; the state machines keep running.
  void StopPlayback();
  // Finds the bones again (after reparenting or rebuilding the rig), puts them in
  // their default pose and restarts every layer at its default state.
  void Rebind();
  // Evaluates now by deltaTime (the service calls this every frame).
  void Update(float deltaTime) { Evaluate(deltaTime); }
  using Behaviour::Update;

  // The controller: the asset named by the field, or one given at run time
  // (swapping restarts the state machines with default parameter values).
  const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const { return runtime_; }
  void SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> c);
  bool hasController() const { return runtime_ != nullptr; }

  // Root motion of the last evaluation: deltaPosition in world space, deltaRotation
  // in the object's frame (rootRotation = rotation * deltaRotation).
  const Vector3& deltaPosition() const { return deltaPosition_; }
  const Quaternion& deltaRotation() const { return deltaRotation_; }
  const Vector3& velocity() const { return velocity_; }
  const Vector3& angularVelocity() const { return angularVelocity_; }
  Vector3 rootPosition() const;
  Quaternion rootRotation() const;
  void ApplyBuiltinRootMotion();
  bool hasRootMotion() const;

  // Humanoid bones and IK (goals are world space and hold for one evaluation:
  // set them in OnAnimatorIK every time).
  bool isHuman() const { return avatar_ && avatar_->isHuman(); }
  const std::shared_ptr<const Avatar>& avatarAsset() const { return avatar_; }
  void SetAvatar(std::shared_ptr<const Avatar> a);
  Transform* GetBoneTransform(HumanBodyBones bone) const;
  void SetIKPosition(AvatarIKGoal goal, const Vector3& p) { Goal(goal).position = p; }
  void SetIKRotation(AvatarIKGoal goal, const Quaternion& q) { Goal(goal).rotation = q; }
  void SetIKPositionWeight(AvatarIKGoal goal, float w) { Goal(goal).positionWeight = w; }
  void SetIKRotationWeight(AvatarIKGoal goal, float w) { Goal(goal).rotationWeight = w; }
  Vector3 GetIKPosition(AvatarIKGoal goal) const;
  Quaternion GetIKRotation(AvatarIKGoal goal) const;
  float GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[static_cast<int>(goal)].positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[static_cast<int>(goal)].rotationWeight; }
  void SetIKHintPosition(AvatarIKHint hint, const Vector3& p) { goals_[static_cast<int>(hint)].hint = p; }
  void SetIKHintPositionWeight(AvatarIKHint hint, float w) { goals_[static_cast<int>(hint)].hintWeight = w; }
  void SetLookAtPosition(const Vector3& p) { lookAtPosition_ = p; }
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f) {
    lookAt_ = {weight, bodyWeight, headWeight, eyesWeight, clampWeight};
  }

  // The whole evaluation of the header's comment.
  void Evaluate(float deltaTime);

 private:
  friend class anim::AnimationSystem;
  // Off-screen scheduling: the renderers that tell whether the animator is
  // seen (looked up again now and then), and the time saved up while culled.
  std::vector<Ref<Renderer>> cullRenderers_;
  int cullLookupIn_ = 0;
  int cullSkipped_ = 0;
  float cullPending_ = 0;

  struct StateRun {
    int state = -1;
    double time = 0;  // normalized
    double prev = 0;
    bool fresh = true;  // entered in this evaluation: an event at its start time fires
  };
  struct LayerRun {
    StateRun cur, next;
    bool inTransition = false;
    float elapsed = 0, duration = 0;
    TransitionInterruptionSource interruption = TransitionInterruptionSource::None;
    float weight = 1;
    bool entered = false;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
    std::vector<std::unique_ptr<StateMachineBehaviour>> machineBehaviours;
    // A queued Play (fade < 0) or cross-fade.
    int pendingState = -1;
    float pendingTime = 0;
    float pendingFade = -1;
    bool pendingFixed = false;
  };
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
    float dampVelocity = 0;
  };
  struct Binding {
    std::string path;
    Ref<SceneObject> object;
    Vector3 defaultPosition{0, 0, 0};
    Quaternion defaultRotation{1, 0, 0, 0};
    Vector3 defaultScale{1, 1, 1};
    bool usesPosition = false, usesRotation = false, usesScale = false;
  };
  struct Accum {
    Vector3 p{0, 0, 0};
    Quaternion q{0, 0, 0, 0};
    Vector3 s{0, 0, 0};
    float wp = 0, wq = 0, ws = 0;
  };
  struct Pose {
    Vector3 p;
    Quaternion q;
    Vector3 s;
  };
  // A field written by clip curves, shared by every clip that names it.
  struct FieldBinding {
    Ref<SceneObject> object;
    const reflect::TypeInfo* type = nullptr;
    const reflect::FieldInfo* field = nullptr;
    const FieldCurve* first = nullptr;  // the curve that named it, for comparing
    float sum = 0, weight = 0, value = 0;
    bool set = false;
  };
  // One evaluation's blend of a driven value: this layer's weighted sum, then the
  // result over the layers below.
  struct CurveBlend {
    float sum = 0, weight = 0, value = 0;
    bool set = false;
  };
  struct Contribution {
    const AnimationClip* clip;
    float weight;
    double normalizedTime;
  };
  struct PendingEvent {
    const AnimationEvent* event;
    const AnimationClip* clip;
  };

  const AnimatorController* ctl() const { return runtime_ ? &runtime_->controller() : nullptr; }
  void Bind();
  void BuildLayers();
  void ResetParameters();
  void FindHumanBones();
  const std::vector<int>& ClipBindings(const AnimationClip* clip);
  int BindingFor(const std::string& path);
  const std::vector<int>& ClipFieldBindings(const AnimationClip* clip);
  const std::vector<int>& ClipParameterSlots(const AnimationClip* clip);
  void WriteCurveFields();
  int Param(int id, AnimatorControllerParameterType type, const char* what) const;
  void Warn(const std::string& what) const;

  void UpdateLayer(int li, float dt);
  void ApplyPending(int li);
  void StartTransition(int li, const AnimatorTransition& t, bool fromNext);
  void StartTransitionTo(int li, int state, float seconds, float offset, TransitionInterruptionSource src);
  void FinishTransition(int li);
  bool Holds(const AnimatorTransition& t, const StateRun& run, bool loops) const;
  void Queue(const char* what, int hash, int layer, float time, float fade, bool fixed);
  void ConsumeTriggers(const AnimatorTransition& t);
  const AnimatorTransition* FindTransition(int li, const std::vector<AnimatorTransition>& list, const StateRun& run,
                                           bool anyState) const;
  void Enter(int li, const StateRun& run);
  void Exit(int li, const StateRun& run);
  void UpdateBehaviours(int li, const StateRun& run);
  AnimatorStateInfo Info(int li, const StateRun& run) const;
  float StateSpeed(int li, int state) const;
  float StateLength(int li, int state) const;
  bool StateLoops(int li, int state) const;
  void Gather(int li, const StateRun& run, float weight, std::vector<Contribution>& out) const;
  void CollectEvents(int li, const StateRun& run);
  void SamplePose();
  RootDelta BaseRootMotion();
  void RootMotionPass(float dt);
  void IKPass();
  void RefreshHandlers();
  anim::TwoBoneGoal& Goal(AvatarIKGoal g) { return goals_[static_cast<int>(g)]; }

  std::shared_ptr<const RuntimeAnimatorController> runtime_;
  std::shared_ptr<const RuntimeAnimatorController> pendingController_;
  bool swapPending_ = false;
  std::shared_ptr<const Avatar> avatar_;
  std::vector<LayerRun> layers_;
  std::vector<ParamValue> params_;
  std::vector<Binding> bindings_;
  std::unordered_map<const AnimationClip*, std::vector<int>> clipBindings_;
  std::vector<FieldBinding> fieldBindings_;
  std::unordered_map<const AnimationClip*, std::vector<int>> clipFieldBindings_, clipParameterSlots_;
  std::vector<CurveBlend> parameterBlend_;
  std::vector<Accum> accum_;
  std::vector<Pose> pose_;
  mutable std::vector<Contribution> contributions_;
  std::vector<PendingEvent> events_;
  std::vector<Component*> scratch_;
  std::vector<int> componentSnapshot_;
  std::vector<Behaviour*> moveHandlers_, ikHandlers_;
  std::array<Ref<SceneObject>, HumanBoneCount> humanBones_{};
  std::array<Vector3, HumanBoneCount> boneForward_{};
  std::array<anim::TwoBoneGoal, 4> goals_{};
  Vector3 lookAtPosition_{0, 0, 0};
  anim::LookAtWeights lookAt_{};
  Vector3 deltaPosition_{0, 0, 0};
  Quaternion deltaRotation_{1, 0, 0, 0};
  Vector3 velocity_{0, 0, 0};
  Vector3 angularVelocity_{0, 0, 0};
  bool bound_ = false;
  bool evaluating_ = false;
  bool needsReset_ = false;
  mutable std::vector<int> warned_;
  // The name a by-name call used, so a warning can say it rather than its hash.
  struct NameForLog {
    const Animator* a;
    NameForLog(const Animator* an, std::string_view name) : a(an) { a->callName_ = name; }
    ~NameForLog() { a->callName_ = {}; }
  };
  mutable std::string_view callName_;
};

}  // namespace engine
