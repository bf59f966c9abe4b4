/*
 * Carries out an enemy's attacks: the selected attack's clip goes into an override controller, its
 * enter conditions are applied to the animator, and a hit is queued with the attack manager for
 * when the delay ends. A timer counted down in fixed steps queues the selected attack again on the
 * last receiver. Queued attacks are kept with their data until their result arrives, so the exit
 * conditions belong to the attack that was made, even if another has been selected since.
 */
#include "combat/AttackSystem/AnimatedAttackBehaviour.h"

#include <algorithm>

#include "combat/AttackSystem/AttackManager.h"
#include "engine/anim/Animator.h"
#include "engine/math/Random.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Qelvar::AttaskSystem {

ENGINE_REFLECT(AnimatedAttackBehaviour, engine::Behaviour) {
  t.Field("m_Animator", &AnimatedAttackBehaviour::m_Animator);
  t.Field("m_Attacks", &AnimatedAttackBehaviour::m_Attacks);
  t.Field("m_AttackIndex", &AnimatedAttackBehaviour::m_AttackIndex);
  t.Field("RepeatAttackTimer", &AnimatedAttackBehaviour::RepeatAttackTimer);
  t.Method("Stop", &AnimatedAttackBehaviour::Stop);
}

int AnimatedAttackBehaviour::CurrentAttackIndex() const {
  // The index can come from data and the list can be replaced under it, so the range is checked on
  // each read: index 3 in a list of two reads as -1.
  return m_AttackIndex >= 0 && m_AttackIndex < static_cast<int>(m_Attacks.size()) ? m_AttackIndex : ErrorAttackIndex;
}

void AnimatedAttackBehaviour::SetCurrentAttackIndex(int index) {
  if (index == ErrorAttackIndex || (index != m_AttackIndex && index >= 0 && index < static_cast<int>(m_Attacks.size())))
    m_AttackIndex = index;
}

const AnimatedAttackData* AnimatedAttackBehaviour::CurrentAttackData() const {
  const int i = CurrentAttackIndex();
  return i < 0 ? nullptr : m_Attacks[static_cast<size_t>(i)].get();
}

engine::AnimatorOverrideController* AnimatedAttackBehaviour::AnimatorController() {
  engine::Animator* animator = m_Animator.Get();
  if (!animator || !animator->hasController()) return nullptr;
  const auto& current = animator->runtimeAnimatorController();
  // Reused while it is still the one on the animator; if something else has set another controller
  // there, a new override is made over that one.
  if (m_AnimatorController && current == m_AnimatorController) return m_AnimatorController.get();
  // Made over whatever the animator runs, also an override from data: that one
  // is shared by every enemy that names it, and this enemy's clips are its own.
  m_AnimatorController = std::make_shared<engine::AnimatorOverrideController>(current);
  animator->SetRuntimeAnimatorController(m_AnimatorController);
  return m_AnimatorController.get();
}

void AnimatedAttackBehaviour::Attack(IAttackReceiver* receiver, int attackIndex) {
  SetCurrentAttackIndex(attackIndex);
  Attack(receiver);
}

void AnimatedAttackBehaviour::Attack(IAttackReceiver* receiver) {
  engine::Animator* animator = m_Animator.Get();
  const int index = CurrentAttackIndex();
  if (!animator || index < 0) return;
  const engine::reflect::Shared<AnimatedAttackData>& data = m_Attacks[static_cast<size_t>(index)];
  if (!data) return;
  // An animator without a controller gives null; the attack then goes ahead without its clip.
  if (engine::AnimatorOverrideController* controller = AnimatorController())
    if (data->Clip()) controller->SetClip(data->OverrideName(), data->Clip().clip);
  data->EnterConditions(animator);
  GenerateAttack(data, receiver);
}

void AnimatedAttackBehaviour::GenerateAttack(const engine::reflect::Shared<AnimatedAttackData>& data,
                                             IAttackReceiver* receiver) {
  AttackManager* manager = AttackManager::Instance();
  if (!manager) return;
  std::shared_ptr<Qelvar::AttaskSystem::Attack> attack =
      manager->Create(receiver, this, engine::Time::time() + static_cast<double>(data->Delay()));
  // Without a length there is nothing to repeat by: the attack is made once.
  RepeatAttackTimer = data->Length() > 0 ? data->Length() : -1.0f;
  lastReceiver_.Set(receiver);
  // ResultHandler looks the attack up here when its result comes back.
  if (attack) attackInfos_.emplace_back(std::move(attack), data);
}

void AnimatedAttackBehaviour::Stop() {
  // Must come before the index is cleared, because the current data is found through it. The
  // repeat timer runs on, and when it expires with no attack selected, FixedUpdate turns it off.
  if (const AnimatedAttackData* data = CurrentAttackData()) data->ExitCondition(m_Animator.Get());
  m_AttackIndex = ErrorAttackIndex;
}

void AnimatedAttackBehaviour::Update() {
  if (const AnimatedAttackData* data = CurrentAttackData()) data->StayConditions(m_Animator.Get());
}

void AnimatedAttackBehaviour::FixedUpdate() {
  if (RepeatAttackTimer < 0) return;
  RepeatAttackTimer -= engine::Time::fixedDeltaTime();
  // A length of 0.05 s with steps of 0.02 s repeats on the third step, after 0.06 s.
  // GenerateAttack then sets the full length again, so the overrun is not carried over.
  if (RepeatAttackTimer > 0) return;
  const int index = CurrentAttackIndex();
  IAttackReceiver* receiver = lastReceiver_.Get();
  if (index >= 0 && receiver && m_Attacks[static_cast<size_t>(index)])
    GenerateAttack(m_Attacks[static_cast<size_t>(index)], receiver);
  else
    RepeatAttackTimer = -1;
}

void AnimatedAttackBehaviour::OnDisable() {
  AttackManager::ReleaseSource(this);
  // A result that still arrives after this finds no entry, and ResultHandler ignores it.
  attackInfos_.clear();
  m_AttackIndex = ErrorAttackIndex;
  RepeatAttackTimer = -1;
  lastReceiver_.Reset();
}

float AnimatedAttackBehaviour::Damage() {
  // Uses the attack selected at the time of the call, not the one a queued hit was made from; with
  // none selected the damage is 0.
  const AnimatedAttackData* data = CurrentAttackData();
  return data ? data->Damage(engine::Random::Global()) : 0.0f;
}

void AnimatedAttackBehaviour::Modifiers(ModifierList& out) {
  // Cleared even when no attack is selected, so a reused list doesn't keep old modifiers.
  out.clear();
  if (const AnimatedAttackData* data = CurrentAttackData()) data->Modifiers(out, engine::Random::Global());
}

void AnimatedAttackBehaviour::ResultHandler(Qelvar::AttaskSystem::Attack& attack, AttackResult) {
  // Matched by identity, because one attack's data can have several hits pending: with a delay of
  // 1 s and a length of 0.4 s, three are queued before the first is due.
  auto it = std::find_if(attackInfos_.begin(), attackInfos_.end(),
                         [&](const auto& entry) { return entry.first.get() == &attack; });
  if (it == attackInfos_.end()) return;
  if (it->second) it->second->ExitCondition(m_Animator.Get());
  attackInfos_.erase(it);
}

}  // namespace Qelvar::AttaskSystem
