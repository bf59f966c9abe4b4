#include "combat/AttackSystem/Attack.h"

#include "combat/AttackSystem/AttackModifier.h"
#include "combat/AttackSystem/AttackStack.h"

namespace Qelvar::AttaskSystem {

void Attack::Invoke() {
  if (m_IsInvoked) return;
  // Marked first: a receiver or source that asks for the attack again from
  // inside its own step finds it carried out.
  m_IsInvoked = true;
  AttackResult result;
  IAttackReceiver* receiver = m_Receiver.Get();
  if (released_)
    result = *released_;
  else if (!IsValidateInvoke() || !receiver)
    result = AttackResult::Fail;
  else
    result = receiver->ProcessDamage(*this);
  if (IAttackSource* source = m_Source.Get()) source->ResultHandler(*this, result);
}

void Attack::ReleaseReceiver(AttackResult outcome) {
  m_Receiver.Reset();
  released_ = outcome;
}

void Attack::Reset(IAttackReceiver* receiver, IAttackSource* source, float damage) {
  m_Damage = damage;
  m_ModifierCollection.clear();
  m_ValidateInvokeFunction = nullptr;
  m_Receiver.Set(receiver);
  m_Source.Set(source);
  m_IsInvoked = false;
  released_.reset();
}

AttackWithTime::AttackWithTime(std::shared_ptr<Attack> attack)
    : m_Attack(std::move(attack)), m_Time(AttackStack::GetCurrentTime()) {}

}  // namespace Qelvar::AttaskSystem
