#pragma once
// The attacking side of an arena enemy: plays one of its attacks on its
// animator (the attack's clip goes into the animator's override controller)
// and queues the matching hit after the attack's delay, again every clip
// length while the attack stays selected. The behaviour graph picks the attack
// and the target and stops it; the arena's spawners replace the attack list.
//
// In data: { "type": "AnimatedAttackBehaviour", "m_Animator": { "$component": { "object": ".", "type": "Animator" } },
//            "m_Attacks": [ { "$asset": "arena/BrawlerJab.json" }, { "type": "AnimatedAttackData", ... } ] }
#include <memory>
#include <utility>
#include <vector>

#include "combat/AttackSystem/AttackData.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Animator;
class AnimatorOverrideController;
}  // namespace engine

namespace Qelvar::AttaskSystem {

class AnimatedAttackBehaviour : public engine::Behaviour, public IAttackSource {
 public:
  static constexpr int ErrorAttackIndex = -1;

  engine::Ref<engine::Animator> m_Animator;
  std::vector<engine::reflect::Shared<AnimatedAttackData>> m_Attacks;
  int m_AttackIndex = ErrorAttackIndex;
  float RepeatAttackTimer = -1;  // seconds to the next repetition; negative: off

  void Update() override;
  void FixedUpdate() override;
  // Back to the pool: the attacks on the way go on without their source, and
  // the enemy that takes this one's place starts idle.
  void OnDisable() override;

  int CurrentAttackIndex() const;
  // -1 clears; an index of the list other than the present one selects; any
  // other value is ignored.
  void SetCurrentAttackIndex(int index);
  const AnimatedAttackData* CurrentAttackData() const;
  const std::vector<engine::reflect::Shared<AnimatedAttackData>>& Attacks() const { return m_Attacks; }
  void SetAttacks(std::vector<engine::reflect::Shared<AnimatedAttackData>> attacks) { m_Attacks = std::move(attacks); }
  // The override controller the attack clips go into, made over the
  // animator's controller the first time and whenever that changes.
  engine::AnimatorOverrideController* AnimatorController();

  void Attack(IAttackReceiver* receiver, int attackIndex);
  void Attack(IAttackReceiver* receiver);
  void Stop();

  // As an attack source.
  bool CanAttack(IAttackReceiver*) override { return true; }
  float Damage() override;
  void Modifiers(ModifierList& out) override;
  void ResultHandler(Qelvar::AttaskSystem::Attack& attack, AttackResult result) override;

  IAttackReceiver* LastReceiver() const { return lastReceiver_.Get(); }
  int PendingReports() const { return static_cast<int>(attackInfos_.size()); }

 private:
  void GenerateAttack(const engine::reflect::Shared<AnimatedAttackData>& data, IAttackReceiver* receiver);

  std::shared_ptr<engine::AnimatorOverrideController> m_AnimatorController;
  // Attacks queued and not yet reported back, with the data they came from.
  std::vector<std::pair<std::shared_ptr<Qelvar::AttaskSystem::Attack>, engine::reflect::Shared<AnimatedAttackData>>>
      attackInfos_;
  AttackParty<IAttackReceiver> lastReceiver_;
};

}  // namespace Qelvar::AttaskSystem
