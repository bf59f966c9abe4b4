#pragma once
// The legacy clip player: plays clips by name on the object's bones with
// cross-fades and wrap modes, without a state machine (doors, props, UI pieces).
//
// In data: { "type": "Animation", "clip": { "$asset": "anim/clips/door_open.json" },
//            "clips": [ { "$asset": "anim/clips/door_close.json" } ], "playAutomatically": false,
//            "wrapMode": "Once" }
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/Codec.h"

namespace engine {

struct AnimationState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float time = 0;  // seconds
  float speed = 1;
  float weight = 0;
  bool enabled = false;
  ClipWrapMode wrapMode = ClipWrapMode::Default;
  float length() const { return clip ? clip->length : 0.0f; }
  float normalizedTime() const { return length() > 0 ? time / length() : 0.0f; }
  void SetNormalizedTime(float t) { time = t * length(); }

 private:
  friend class Animation;
  float fadeTarget = 0;
  float fadeSpeed = 0;  // weight per second; 0: no fade
  std::vector<int> bindings;
};

class Animation : public Behaviour {
 public:
  reflect::AssetRef clip;
  std::vector<reflect::AssetRef> clips;
  bool playAutomatically = true;
  ClipWrapMode wrapMode = ClipWrapMode::Default;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void AddClip(std::shared_ptr<const AnimationClip> c, std::string name = {});
  AnimationState* GetState(std::string_view name);
  AnimationState* operator[](std::string_view name) { return GetState(name); }
  int GetClipCount() const { return static_cast<int>(states_.size()); }

  // Plays alone, stopping the others; false when there is no such clip.
  bool Play();
  bool Play(std::string_view name);
  bool PlayNamed(const std::string& name) { return Play(name); }  // for calls by name from data
  void CrossFade(std::string_view name, float fadeLength = 0.3f);
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const;
  void Stop();
  void Stop(std::string_view name);

  void Evaluate(float deltaTime);

 private:
  struct Bone {
    std::string path;
    Ref<SceneObject> object;
  };
  ClipWrapMode WrapOf(const AnimationState& s) const;
  int BoneFor(const std::string& path);
  void Bind(AnimationState& s);
  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<Bone> bones_;
};

}  // namespace engine
