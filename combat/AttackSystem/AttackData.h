#pragma once
// Attack data: the damage range and the modifier chances of an attack, and for
// the animated attacks of the arena enemies the clip, the delay to the hit and
// the animator parameters set on entry, every frame and on exit.
//
// In data (an asset file, or written in place in an enemy's attack list):
//   { "type": "AnimatedAttackData", "m_MinDamage": 8, "m_MaxDamage": 12,
//     "m_ModifierCollection": { "m_modifierProbabilities": [] },
//     "m_AttackClip": { "$asset": "anim/brawler/jab.json" }, "m_AttackDelay": 0.4,
//     "m_OverrideName": "AttackSlot",
//     "m_EnterConditions": [ { "m_Name": "Attacking", "m_Type": "Bool", "m_BoolValue": true } ],
//     "m_StayConditions": [], "m_ExitConditions": [ { "m_Name": "Attacking", "m_Type": "Bool" } ] }
// The attack repeats once per clip length while it stays selected, so a clip
// of length 0 is a data error; an attack without a clip is made once.
#include <memory>
#include <string>
#include <vector>

#include "combat/AttackSystem/AttackModifierCollection.h"
#include "engine/anim/Clip.h"
#include "engine/anim/Controller.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/Object.h"
#include "engine/reflect/Assets.h"

namespace engine {
class Animator;
class Random;
class SceneObject;
}  // namespace engine

namespace Qelvar::AttaskSystem {

// An animator parameter and the value an attack gives it.
struct AnimatorControllerParameter {
  std::string m_Name;
  engine::AnimatorControllerParameterType m_Type = engine::AnimatorControllerParameterType::Float;
  float m_FloatValue = 0;
  int m_IntValue = 0;
  bool m_BoolValue = false;

  const std::string& Name() const { return m_Name; }
  engine::AnimatorControllerParameterType Type() const { return m_Type; }
  float FloatValue() const { return m_FloatValue; }
  int IntValue() const { return m_IntValue; }
  void Apply(engine::Animator* animator) const;

  static void Reflect(engine::reflect::FieldList<AnimatorControllerParameter>& t);
};

// An attack clip as data names it: {"$asset": "anim/..."}; read with the attack
// data, so a broken or empty clip shows when the data loads.
struct AttackClip {
  std::string path;
  std::shared_ptr<const engine::AnimationClip> clip;
  const engine::AnimationClip* get() const { return clip.get(); }
  explicit operator bool() const { return clip != nullptr; }
};

class AttackData : public engine::reflect::DataAsset {
 public:
  float m_MinDamage = 0;
  float m_MaxDamage = 0;
  AttackModifierCollection m_ModifierCollection;

  float Damage(engine::Random& random) const;
  void Modifiers(ModifierList& out, engine::Random& random) const {
    m_ModifierCollection.GenerateModifiersToList(out, random);
  }
};

class AnimatedAttackData : public AttackData {
 public:
  AttackClip m_AttackClip;
  float m_AttackDelay = 0;
  std::string m_OverrideName;
  std::vector<AnimatorControllerParameter> m_EnterConditions;
  std::vector<AnimatorControllerParameter> m_StayConditions;
  std::vector<AnimatorControllerParameter> m_ExitConditions;
  float m_NormalizeDelay = 0;  // carried for the editor; nothing reads it

  const AttackClip& Clip() const { return m_AttackClip; }
  float Delay() const { return m_AttackDelay; }
  const std::string& OverrideName() const { return m_OverrideName; }
  float NormalizeDelay() const { return m_NormalizeDelay; }
  // Seconds; 0 without a clip.
  float Length() const { return m_AttackClip ? m_AttackClip.get()->length : 0.0f; }

  virtual void EnterConditions(engine::Animator* animator) const;
  virtual void StayConditions(engine::Animator* animator) const;
  virtual void ExitCondition(engine::Animator* animator) const;
};

// An attack with a weapon model in hand; the model is carried for the editor.
class WeaponAnimatedAttackData : public AnimatedAttackData {
 public:
  engine::Ref<engine::SceneObject> m_WeaponPrefab;
};

// A weapon of the arena enemies as the editor describes it; the attack queue
// reads none of it.
class WeaponData : public engine::reflect::DataAsset {
 public:
  engine::Ref<engine::SceneObject> m_ModelPrefab;
  engine::AudioClipRef m_SoundAttack;
  engine::Ref<engine::SceneObject> m_Tracer;
  float m_ScatterAngle = 0;

  engine::SceneObject* ModelPrefab() const { return m_ModelPrefab.Get(); }
  const engine::AudioClipRef& SoundAttack() const { return m_SoundAttack; }
  engine::SceneObject* Tracer() const { return m_Tracer.Get(); }
  float ScatterAngle() const { return m_ScatterAngle; }
};

}  // namespace Qelvar::AttaskSystem

namespace engine::reflect {
template <>
struct Codec<Qelvar::AttaskSystem::AttackClip> {
  static void Read(const Json& j, Qelvar::AttaskSystem::AttackClip& v, ReadContext& c);
  static Json Write(const Qelvar::AttaskSystem::AttackClip& v, const WriteContext& w);
};
}  // namespace engine::reflect
