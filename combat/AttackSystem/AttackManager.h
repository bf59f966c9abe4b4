#pragma once
// The arena's attack queue: every attack an enemy makes waits here for its due
// time and is carried out in the first frame that reaches it, in time order.
// One manager serves the whole run, on an object of its own kept across scene
// loads; the history of attacks is emptied every AutoClearTime seconds.
//
//   auto attack = AttackManager::Instance()->Create(target, this, now + 0.4f);
#include <memory>
#include <vector>

#include "combat/AttackSystem/AttackStack.h"
#include "engine/object/Behaviour.h"

namespace Qelvar::AttaskSystem {

class AttackManager : public engine::Behaviour {
 public:
  static constexpr const char* ObjectName = "AttackManager";

  float AutoClearTime = 100;
  float Timer = 0;
  AttackStack AllAttackStack;         // every attack made, as history
  AttackStack NeedInvokeAttackStack;  // attacks not yet carried out

  // The manager; made (and kept across scene loads) when there is none. Null
  // only without a world.
  static AttackManager* Instance();
  // The manager if one exists; never makes one.
  static AttackManager* Existing();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The damage and the modifiers are taken from the source now; the attack is
  // due at `time` (game seconds).
  std::shared_ptr<Attack> Create(IAttackReceiver* receiver, IAttackSource* source, double time);
  std::shared_ptr<Attack> Create(IAttackReceiver* receiver, IAttackSource* source);

  // One frame of the queue: the attacks due by `now` are carried out and the
  // history clock runs down by `deltaTime`.
  void Step(double now, float deltaTime);

  // A receiver or source that leaves play (back to its pool, disabled, its
  // scene unloaded) lets go of the attacks still waiting: they never reach the
  // object that takes its place. Nothing happens without a manager.
  static void ReleaseReceiver(const IAttackReceiver* receiver, AttackResult outcome);
  static void ReleaseSource(const IAttackSource* source);

  int PendingCount() const { return NeedInvokeAttackStack.Count(); }

 private:
  std::shared_ptr<Attack> NewAttack();
  void ClearHistory();

  AttackStack::Buffer due_;
  AttackStack::Buffer scan_;
  // Attacks nobody holds any more, kept for reuse so a busy arena makes no new ones.
  std::vector<std::shared_ptr<Attack>> spare_;
};

}  // namespace Qelvar::AttaskSystem
