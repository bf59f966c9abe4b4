/*
 * Keeps attacks sorted by time in two parallel vectors: the same index in m_SortedList and m_Times
 * belongs to one attack, so both must change together. An attack also notes the stacks it is in
 * and its time there; Join and Leave maintain these notes and IndexOf bisects with them. Queries
 * turn times into an index range and copy the shared pointers out, so a caller can change the
 * stack while walking the result.
 */
#include "combat/AttackSystem/AttackStack.h"

#include <algorithm>

#include "engine/time/Time.h"

namespace Qelvar::AttaskSystem {

// Attacks can outlive the stack, and their notes hold its bare address.
AttackStack::~AttackStack() { Clear(); }

double AttackStack::GetCurrentTime() { return engine::Time::fixedTime(); }

// Gives an index with exactly this time, or else the place to insert it: for times 1, 3, 5 and a
// time of 4 it returns 2. Among equal times it may be any of them, while LowerBound gives the
// first and UpperBound the index past the last.
int AttackStack::GetNearIndex(double time) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const double t = m_Times[static_cast<size_t>(mid)];
    if (t == time) return mid;
    if (t < time)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return lo;
}

int AttackStack::LowerBound(double time) const {
  return static_cast<int>(std::lower_bound(m_Times.begin(), m_Times.end(), time) - m_Times.begin());
}

int AttackStack::UpperBound(double time) const {
  return static_cast<int>(std::upper_bound(m_Times.begin(), m_Times.end(), time) - m_Times.begin());
}

void AttackStack::Join(Attack& attack, double time) {
  if (attack.membershipCount_ < Attack::MaxTrackedStacks)
    attack.memberships_[attack.membershipCount_++] = {this, time};
  else
    attack.untracked_ = true;
}

void AttackStack::Leave(Attack& attack) {
  for (int i = 0; i < attack.membershipCount_; ++i)
    if (attack.memberships_[i].stack == this) {
      // The last note fills the gap; their order carries no meaning.
      attack.memberships_[i] = attack.memberships_[--attack.membershipCount_];
      return;
    }
}

int AttackStack::IndexOf(const Attack* attack) const {
  if (!attack) return -1;
  for (int i = 0; i < attack->membershipCount_; ++i) {
    if (attack->memberships_[i].stack != this) continue;
    const double time = attack->memberships_[i].time;
    // Several attacks can share a time, so the pointer decides among them.
    for (int k = LowerBound(time); k < Count() && m_Times[static_cast<size_t>(k)] == time; ++k)
      if (m_SortedList[static_cast<size_t>(k)].get() == attack) return k;
    return -1;
  }
  if (!attack->untracked_) return -1;
  for (int k = 0; k < Count(); ++k)
    if (m_SortedList[static_cast<size_t>(k)].get() == attack) return k;
  return -1;
}

void AttackStack::Add(const AttackPtr& attack, double time) {
  if (!attack) return;
  // An attack is held at most once: adding it again moves it to the new time.
  Remove(attack.get());
  // After the attacks due at the same time, so equal times keep the order
  // they were made in.
  const auto at = static_cast<size_t>(UpperBound(time));
  m_SortedList.insert(m_SortedList.begin() + static_cast<std::ptrdiff_t>(at), attack);
  m_Times.insert(m_Times.begin() + static_cast<std::ptrdiff_t>(at), time);
  Join(*attack, time);
}

void AttackStack::Remove(const Attack* attack) {
  const int i = IndexOf(attack);
  if (i < 0) return;
  // Done before the erase, which may free the attack.
  Leave(*m_SortedList[static_cast<size_t>(i)]);
  m_SortedList.erase(m_SortedList.begin() + i);
  m_Times.erase(m_Times.begin() + i);
}

void AttackStack::Clear() {
  for (const AttackPtr& a : m_SortedList) Leave(*a);
  m_SortedList.clear();
  m_Times.clear();
}

void AttackStack::RemoveInvoked() {
  size_t kept = 0;
  for (size_t i = 0; i < m_SortedList.size(); ++i) {
    if (m_SortedList[i]->IsInvoked()) {
      Leave(*m_SortedList[i]);
      continue;
    }
    // Kept attacks move down over the dropped ones in their old order, each with its time; the
    // resize below cuts off the tail.
    if (kept != i) {
      m_SortedList[kept] = std::move(m_SortedList[i]);
      m_Times[kept] = m_Times[i];
    }
    ++kept;
  }
  m_SortedList.resize(kept);
  m_Times.resize(kept);
}

double AttackStack::GetTime(const Attack* attack) const {
  const int i = IndexOf(attack);
  return i < 0 ? ErrorTime : m_Times[static_cast<size_t>(i)];
}

void AttackStack::Copy(int from, int to, Buffer& out) const {
  out.clear();
  for (int i = from; i < to; ++i) out.push_back(m_SortedList[static_cast<size_t>(i)]);
}

void AttackStack::GetAttacks(Buffer& out) const { Copy(0, Count(), out); }

// An attack due exactly at the given time is included, here and in GetAttacksAfter.
void AttackStack::GetAttacksBefore(double time, Buffer& out) const { Copy(0, UpperBound(time), out); }

void AttackStack::GetAttacksAfter(double time, Buffer& out) const { Copy(LowerBound(time), Count(), out); }

void AttackStack::GetAttacksInPeriod(double fromTime, double toTime, Buffer& out) const {
  if (toTime < fromTime) {
    out.clear();
    return;
  }
  // Both ends count: with times 1, 2, 2, 3 a period from 2 to 2 gives the two in the middle.
  Copy(LowerBound(fromTime), UpperBound(toTime), out);
}

}  // namespace Qelvar::AttaskSystem
