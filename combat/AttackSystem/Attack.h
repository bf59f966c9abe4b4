#pragma once
// One attack of the arena enemies' attack queue: the damage fixed when it was
// made, the modifiers drawn for it, who made it and whom it is aimed at. An
// attack is carried out once, when the queue finds it due.
//
// Source and receiver are weak: an attack outlives neither. A receiver or
// source that goes back to its pool while the attack waits is released from it
// (see AttackManager::ReleaseReceiver), so a recycled enemy never takes the hits
// meant for its predecessor, nor hears about its predecessor's attacks.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/object/Object.h"
#include "engine/reflect/Assets.h"

namespace Qelvar::AttaskSystem {

enum class AttackResult : int { Miss = 0, Damage = 1, Death = 2, Fail = 3 };

class Attack;
class AttackModifier;
class AttackProtector;
class IAttackReceiver;
class AttackStack;

using ModifierList = std::vector<engine::reflect::Shared<AttackModifier>>;
using ProtectorList = std::vector<engine::reflect::Shared<AttackProtector>>;

class IAttackSource {
 public:
  virtual ~IAttackSource() = default;
  virtual bool CanAttack(IAttackReceiver* receiver) = 0;
  virtual float Damage() = 0;
  // A fresh draw, written over out; nothing when the source has no attack.
  virtual void Modifiers(ModifierList& out) = 0;
  virtual void ResultHandler(Attack& attack, AttackResult result) = 0;
};

class IAttackReceiver {
 public:
  virtual ~IAttackReceiver() = default;
  virtual bool CanBeAttaked(IAttackSource* source) = 0;
  virtual ProtectorList Protectors() const = 0;
  virtual AttackResult ProcessDamage(Attack& attack) = 0;
};

// An optional last check before an attack is carried out.
using ValidateFunction = std::function<bool()>;

// A weak hold on one side of an attack. Components are watched through their
// handle; anything else is borrowed and must outlive the attack.
template <class I>
class AttackParty {
 public:
  void Set(I* p) {
    ptr_ = p;
    const auto* o = dynamic_cast<const engine::Object*>(p);
    if (o)
      token_ = o->Token();
    else
      token_.reset();
  }
  I* Get() const {
    if (token_ && !token_->object) return nullptr;
    return ptr_;
  }
  // The pointer it was given, also when that object has gone: for identity only.
  const I* Identity() const { return ptr_; }
  void Reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  I* ptr_ = nullptr;
  std::shared_ptr<engine::ObjectToken> token_;
};

class Attack {
 public:
  Attack() = default;
  Attack(const Attack&) = delete;
  Attack& operator=(const Attack&) = delete;

  float Damage() const { return m_Damage; }
  const ModifierList& Modifiers() const { return m_ModifierCollection; }
  IAttackReceiver* Receiver() const { return m_Receiver.Get(); }
  IAttackSource* Source() const { return m_Source.Get(); }
  bool IsInvoked() const { return m_IsInvoked; }
  bool IsValidateInvoke() const { return !m_ValidateInvokeFunction || m_ValidateInvokeFunction(); }
  void SetValidateFunction(ValidateFunction f) { m_ValidateInvokeFunction = std::move(f); }

  // Carries the attack out, once: the receiver's result (Fail without one, or
  // when the validation says no) goes back to the source.
  void Invoke();

  // The receiver went away while the attack waited: it is never reached, and
  // the attack reports `outcome` instead (Miss for one that had died, Fail
  // otherwise).
  void ReleaseReceiver(AttackResult outcome);
  // The source went away: nobody hears the result.
  void ReleaseSource() { m_Source.Reset(); }
  bool ReceiverReleased() const { return released_.has_value(); }
  const IAttackReceiver* ReceiverIdentity() const { return m_Receiver.Identity(); }
  const IAttackSource* SourceIdentity() const { return m_Source.Identity(); }

  // The manager's side: an attack is made afresh or taken again from its spares.
  void Reset(IAttackReceiver* receiver, IAttackSource* source, float damage);
  ModifierList& ModifierStorage() { return m_ModifierCollection; }
  // How many stacks hold the attack.
  int StackCount() const { return membershipCount_ + (untracked_ ? 1 : 0); }

 private:
  friend class AttackStack;

  float m_Damage = 0;
  ModifierList m_ModifierCollection;
  ValidateFunction m_ValidateInvokeFunction;
  AttackParty<IAttackReceiver> m_Receiver;
  AttackParty<IAttackSource> m_Source;
  bool m_IsInvoked = false;
  std::optional<AttackResult> released_;

  // The stacks holding the attack and its time in each, so finding it there
  // is a bisection rather than a walk.
  struct Membership {
    const AttackStack* stack = nullptr;
    double time = 0;
  };
  static constexpr int MaxTrackedStacks = 4;
  Membership memberships_[MaxTrackedStacks];
  int membershipCount_ = 0;
  bool untracked_ = false;  // more stacks than tracked: they search by walking
};

// An attack with a time beside it, for callers that want both; the stack keeps
// its own times.
struct AttackWithTime {
  std::shared_ptr<Attack> m_Attack;
  double m_Time = 0;
  AttackWithTime(std::shared_ptr<Attack> attack, double time) : m_Attack(std::move(attack)), m_Time(time) {}
  explicit AttackWithTime(std::shared_ptr<Attack> attack);
  const std::shared_ptr<Attack>& GetAttack() const { return m_Attack; }
  double Time() const { return m_Time; }
};

}  // namespace Qelvar::AttaskSystem
