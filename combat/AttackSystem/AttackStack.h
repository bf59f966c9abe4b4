#pragma once
// Attacks kept in the order of their due times: two parallel lists, an
// attack's time at the same index as the attack. Inserting finds its place by
// bisection; attacks due at the same time keep the order they were added in.
//
// The queries copy the selected entries into a buffer the caller keeps, so the
// stack may change while the copy is walked and a warm buffer costs nothing.
#include <limits>
#include <memory>
#include <vector>

#include "combat/AttackSystem/Attack.h"

namespace Qelvar::AttaskSystem {

class AttackStack {
 public:
  using AttackPtr = std::shared_ptr<Attack>;
  using Buffer = std::vector<AttackPtr>;
  // The time of an attack that is not in the stack.
  static constexpr double ErrorTime = std::numeric_limits<double>::infinity();

  AttackStack() = default;
  ~AttackStack();
  // Attacks remember the stacks that hold them: a stack stays where it was made.
  AttackStack(const AttackStack&) = delete;
  AttackStack& operator=(const AttackStack&) = delete;

  // Moves an attack already here to its new time rather than listing it twice.
  void Add(const AttackPtr& attack, double time);
  void Add(const AttackPtr& attack) { Add(attack, GetCurrentTime()); }
  void Remove(const Attack* attack);
  void Clear();
  // Drops every attack that has been carried out, in one pass.
  void RemoveInvoked();

  double GetTime(const Attack* attack) const;
  // Bisection over the times: the index of an equal time when it meets one,
  // else the insertion point.
  int GetNearIndex(double time) const;
  static double GetCurrentTime();

  int Count() const { return static_cast<int>(m_SortedList.size()); }
  bool Contains(const Attack* attack) const { return IndexOf(attack) >= 0; }

  // Queries in time order, written over out.
  void GetAttacks(Buffer& out) const;
  // Every attack due at or before `time`.
  void GetAttacksBefore(double time, Buffer& out) const;
  // Every attack due at or after `time`.
  void GetAttacksAfter(double time, Buffer& out) const;
  // Every attack due from `fromTime` to `toTime`, both included; nothing when
  // the period runs backward.
  void GetAttacksInPeriod(double fromTime, double toTime, Buffer& out) const;

 private:
  int IndexOf(const Attack* attack) const;
  int LowerBound(double time) const;
  int UpperBound(double time) const;
  void Copy(int from, int to, Buffer& out) const;
  void Join(Attack& attack, double time);
  void Leave(Attack& attack);

  std::vector<AttackPtr> m_SortedList;
  std::vector<double> m_Times;
};

}  // namespace Qelvar::AttaskSystem
