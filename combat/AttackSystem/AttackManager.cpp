/*
 * Makes attacks, carries them out when due and takes finished ones back for reuse. Create fills an
 * attack from its source and files it in two stacks, the history and the waiting queue; Step
 * invokes what is due, drops it from the queue and from time to time empties the history. The
 * release calls scan the queue through a separate buffer, so they may come from inside an attack
 * that Step is carrying out.
 */
#include "combat/AttackSystem/AttackManager.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Qelvar::AttaskSystem {

ENGINE_REFLECT(AttackManager, engine::Behaviour) {
  t.Field("AutoClearTime", &AttackManager::AutoClearTime);
  t.Field("Timer", &AttackManager::Timer);
}

namespace {
engine::Ref<AttackManager> instance;
}

AttackManager* AttackManager::Existing() { return instance.Get(); }

AttackManager* AttackManager::Instance() {
  if (AttackManager* m = instance.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  engine::World& world = engine::World::Get();
  engine::SceneObject* holder = world.CreateObject(ObjectName);
  auto* m = holder->AddComponent<AttackManager>();
  world.DontDestroyOnLoad(holder);
  instance.Reset(m);
  return m;
}

void AttackManager::Awake() {
  if (!instance) instance.Reset(this);
}

// A second manager that goes away must not unregister the first.
void AttackManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void AttackManager::Update() { Step(engine::Time::time(), engine::Time::deltaTime()); }

std::shared_ptr<Attack> AttackManager::NewAttack() {
  if (spare_.empty()) return std::make_shared<Attack>();
  std::shared_ptr<Attack> a = std::move(spare_.back());
  spare_.pop_back();
  return a;
}

std::shared_ptr<Attack> AttackManager::Create(IAttackReceiver* receiver, IAttackSource* source, double time) {
  // NaN compares false with every time, which would break the sorted order the stacks search by.
  if (std::isnan(time)) {
    engine::log::Error("AttackManager: an attack due at no time (NaN) is not made");
    return nullptr;
  }
  std::shared_ptr<Attack> attack = NewAttack();
  // Reset comes before the modifiers are drawn, as it empties the list they go into.
  attack->Reset(receiver, source, source ? source->Damage() : 0.0f);
  if (source) source->Modifiers(attack->ModifierStorage());
  AllAttackStack.Add(attack, time);
  NeedInvokeAttackStack.Add(attack, time);
  return attack;
}

std::shared_ptr<Attack> AttackManager::Create(IAttackReceiver* receiver, IAttackSource* source) {
  return Create(receiver, source, AttackStack::GetCurrentTime());
}

void AttackManager::Step(double now, float deltaTime) {
  // A copy is walked because result handlers may add to the queue meanwhile. Due attacks stay
  // queued until the loop ends, so one can still be released by an attack ahead of it.
  NeedInvokeAttackStack.GetAttacksBefore(now, due_);
  for (const std::shared_ptr<Attack>& attack : due_) attack->Invoke();
  // Taken out together afterwards: attacks made by the result handlers stay
  // for the next frame, and nothing is shifted once per attack.
  if (!due_.empty()) NeedInvokeAttackStack.RemoveInvoked();
  // An attack made before the last history clearing is held by nobody once
  // it has run: it is kept for the next one.
  for (std::shared_ptr<Attack>& a : due_)
    if (a->StackCount() == 0 && a.use_count() == 1) spare_.push_back(std::move(a));
  // Emptied before ClearHistory, which reuses attacks with a single holder: a reference left here
  // would keep this frame's attacks out of the spares.
  due_.clear();

  Timer -= deltaTime;
  // With Timer at 0.01 and a frame of 0.02 it falls to -0.01, the history goes and the clock
  // restarts at the full AutoClearTime.
  if (Timer < 0) {
    ClearHistory();
    Timer = AutoClearTime;
  }
}

void AttackManager::ClearHistory() {
  AllAttackStack.GetAttacks(scan_);
  AllAttackStack.Clear();
  // Held by the history alone (and this copy): nobody can see it any more.
  for (std::shared_ptr<Attack>& a : scan_)
    if (a.use_count() == 1) spare_.push_back(std::move(a));
  scan_.clear();
}

void AttackManager::ReleaseReceiver(const IAttackReceiver* receiver, AttackResult outcome) {
  AttackManager* m = Existing();
  if (!m || !receiver) return;
  m->NeedInvokeAttackStack.GetAttacks(m->scan_);
  // Matched by the stored pointer, since Receiver() can already give null for an object that has
  // gone.
  for (const std::shared_ptr<Attack>& a : m->scan_)
    if (!a->IsInvoked() && !a->ReceiverReleased() && a->ReceiverIdentity() == receiver) a->ReleaseReceiver(outcome);
  m->scan_.clear();
}

void AttackManager::ReleaseSource(const IAttackSource* source) {
  AttackManager* m = Existing();
  if (!m || !source) return;
  m->NeedInvokeAttackStack.GetAttacks(m->scan_);
  // The attack stays queued and can still reach its receiver.
  for (const std::shared_ptr<Attack>& a : m->scan_)
    if (!a->IsInvoked() && a->SourceIdentity() == source) a->ReleaseSource();
  m->scan_.clear();
}

}  // namespace Qelvar::AttaskSystem
