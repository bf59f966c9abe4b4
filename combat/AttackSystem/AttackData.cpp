/*
 * Moves attack data from assets to the animator. The reflection lists bind keys in the data to
 * members, and the codec at the end loads an attack's clip while its data is being read. In play
 * the damage is drawn from the loaded range, and the enter, stay and exit lists go entry by entry
 * through Apply, which writes one animator parameter. These play-time methods are const, so using
 * an attack leaves its data unchanged.
 */
#include "combat/AttackSystem/AttackData.h"

#include <exception>

#include "engine/anim/Animator.h"
#include "engine/math/Random.h"
#include "engine/reflect/MathCodecs.h"
#include "engine/reflect/Registry.h"

namespace Qelvar::AttaskSystem {

void AnimatorControllerParameter::Reflect(engine::reflect::FieldList<AnimatorControllerParameter>& t) {
  t.Field("m_Name", &AnimatorControllerParameter::m_Name);
  t.Field("m_Type", &AnimatorControllerParameter::m_Type);
  t.Field("m_FloatValue", &AnimatorControllerParameter::m_FloatValue);
  t.Field("m_IntValue", &AnimatorControllerParameter::m_IntValue);
  t.Field("m_BoolValue", &AnimatorControllerParameter::m_BoolValue);
}

// m_Type alone picks the value that is written; the other value members are ignored. A Bool entry
// left at its default writes false, so an exit list can take back a true set on entry.
void AnimatorControllerParameter::Apply(engine::Animator* animator) const {
  if (!animator) return;
  switch (m_Type) {
    case engine::AnimatorControllerParameterType::Float:
      animator->SetFloat(m_Name, m_FloatValue);
      break;
    case engine::AnimatorControllerParameterType::Int:
      animator->SetInteger(m_Name, m_IntValue);
      break;
    case engine::AnimatorControllerParameterType::Bool:
      animator->SetBool(m_Name, m_BoolValue);
      break;
    case engine::AnimatorControllerParameterType::Trigger:
      animator->SetTrigger(m_Name);
      break;
  }
}

namespace {
// List order counts: when two entries set the same value parameter, the later one stands.
void ApplyAll(const std::vector<AnimatorControllerParameter>& list, engine::Animator* animator) {
  for (const AnimatorControllerParameter& p : list) p.Apply(animator);
}
}  // namespace

// Drawn anew on each call, so whoever needs the number twice has to keep it, as Attack does in
// m_Damage.
float AttackData::Damage(engine::Random& random) const { return random.Range(m_MinDamage, m_MaxDamage); }

void AnimatedAttackData::EnterConditions(engine::Animator* animator) const { ApplyAll(m_EnterConditions, animator); }
void AnimatedAttackData::StayConditions(engine::Animator* animator) const { ApplyAll(m_StayConditions, animator); }
void AnimatedAttackData::ExitCondition(engine::Animator* animator) const { ApplyAll(m_ExitConditions, animator); }

ENGINE_ASSET(AttackData, engine::reflect::DataAsset) {
  t.Field("m_MinDamage", &AttackData::m_MinDamage);
  t.Field("m_MaxDamage", &AttackData::m_MaxDamage);
  t.Field("m_ModifierCollection", &AttackData::m_ModifierCollection);
}

ENGINE_ASSET(AnimatedAttackData, AttackData) {
  t.Field("m_AttackClip", &AnimatedAttackData::m_AttackClip);
  t.Field("m_AttackDelay", &AnimatedAttackData::m_AttackDelay);
  t.Field("m_OverrideName", &AnimatedAttackData::m_OverrideName);
  t.Field("m_EnterConditions", &AnimatedAttackData::m_EnterConditions);
  t.Field("m_StayConditions", &AnimatedAttackData::m_StayConditions);
  t.Field("m_ExitConditions", &AnimatedAttackData::m_ExitConditions);
  t.Field("m_NormalizeDelay", &AnimatedAttackData::m_NormalizeDelay);
}

ENGINE_ASSET(WeaponAnimatedAttackData, AnimatedAttackData) {
  t.Field("m_WeaponPrefab", &WeaponAnimatedAttackData::m_WeaponPrefab);
}

ENGINE_ASSET(WeaponData, engine::reflect::DataAsset) {
  t.Field("m_ModelPrefab", &WeaponData::m_ModelPrefab);
  t.Field("m_SoundAttack", &WeaponData::m_SoundAttack);
  t.Field("m_Tracer", &WeaponData::m_Tracer);
  t.Field("m_ScatterAngle", &WeaponData::m_ScatterAngle);
}

}  // namespace Qelvar::AttaskSystem

namespace engine::reflect {

void Codec<Qelvar::AttaskSystem::AttackClip>::Read(const Json& j, Qelvar::AttaskSystem::AttackClip& v, ReadContext& c) {
  AssetRef ref;
  Codec<AssetRef>::Read(j, ref, c);
  v.path = ref.path;
  // Cleared before loading, so an empty reference leaves no clip from an earlier read; Length() is
  // then 0.
  v.clip.reset();
  if (ref.empty()) return;
  try {
    v.clip = AnimationClip::Load(ref.path);
  } catch (const std::exception& e) {
    c.Fail("cannot read the attack clip " + ref.path + ": " + e.what());
  }
  // The attack is made again every clip length: with no length it would be
  // made every physics step.
  if (!(v.clip->length > 0)) c.Fail("the attack clip " + ref.path + " has no length");
}

// Just the path goes back to data; the clip is loaded from it again on the next read.
Json Codec<Qelvar::AttaskSystem::AttackClip>::Write(const Qelvar::AttaskSystem::AttackClip& v, const WriteContext& w) {
  return Codec<AssetRef>::Write(AssetRef{v.path}, w);
}

}  // namespace engine::reflect
