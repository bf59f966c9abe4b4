/*
 * Keeps a percent chance per modifier and draws from these the modifiers of one attack. Lookups
 * and changes go through Find, which matches by pointer, and the setters add an entry just when
 * Find has none. The draws walk the same list and give each modifier a random number of its own,
 * so an attack may end up with none, some or all of them. Reading data reports a modifier listed
 * twice.
 */
#include "combat/AttackSystem/AttackModifierCollection.h"

#include <algorithm>
#include <string>

#include "engine/math/Random.h"

namespace Qelvar::AttaskSystem {

namespace {
float Clamp100(float p) { return std::clamp(p, 0.0f, 100.0f); }
}  // namespace

void AttackModifierProbability::SetProbability(float p) { m_probability = Clamp100(p); }

void AttackModifierProbability::Reflect(engine::reflect::FieldList<AttackModifierProbability>& t) {
  t.Field("m_modifier", &AttackModifierProbability::m_modifier);
  t.Field("m_probability", &AttackModifierProbability::m_probability);
}

void AttackModifierCollection::Reflect(engine::reflect::FieldList<AttackModifierCollection>& t) {
  t.Field("m_modifierProbabilities", &AttackModifierCollection::m_modifierProbabilities);
}

// A null modifier finds nothing, even when the list has entries whose modifier is empty.
const AttackModifierProbability* AttackModifierCollection::Find(const AttackModifier* modifier) const {
  if (!modifier) return nullptr;
  for (const AttackModifierProbability& e : m_modifierProbabilities.entries)
    if (e.m_modifier.get() == modifier) return &e;
  return nullptr;
}

// std::as_const picks the const overload; without it this method would call itself. Adding or
// removing entries can invalidate the returned pointer.
AttackModifierProbability* AttackModifierCollection::Find(const AttackModifier* modifier) {
  return const_cast<AttackModifierProbability*>(std::as_const(*this).Find(modifier));
}

float AttackModifierCollection::GetPropobility(const AttackModifier* modifier) const {
  const AttackModifierProbability* e = Find(modifier);
  return e ? e->m_probability : 0.0f;
}

void AttackModifierCollection::SetPropobility(const engine::reflect::Shared<AttackModifier>& modifier,
                                              float propobility) {
  if (!modifier) return;
  if (AttackModifierProbability* e = Find(modifier.get()))
    e->SetProbability(propobility);
  else
    m_modifierProbabilities.entries.push_back({modifier, propobility});
}

void AttackModifierCollection::AddPropobility(const engine::reflect::Shared<AttackModifier>& modifier,
                                              float addedPropobility) {
  if (!modifier) return;
  if (AttackModifierProbability* e = Find(modifier.get())) {
    // The added chance works on what is missing to 100: 40 with 50 added gives 40 + 0.6 x 50 = 70,
    // and 100 stays 100. An added value from 0 to 100 keeps a chance in that range within it.
    const float p = e->m_probability;
    e->m_probability = p + (100.0f - p) / 100.0f * addedPropobility;
  } else {
    m_modifierProbabilities.entries.push_back({modifier, addedPropobility});
  }
}

void AttackModifierCollection::GenerateModifiersToList(ModifierList& out, engine::Random& random) const {
  out.clear();
  // Entries without a modifier use up no random number. The comparison is strict, so a chance of 0
  // fails even against a draw of 0.
  for (const AttackModifierProbability& e : m_modifierProbabilities.entries)
    if (e.m_modifier && e.m_probability > random.Range(0.0f, 100.0f)) out.push_back(e.m_modifier);
}

ModifierList AttackModifierCollection::GenerateModifiers(engine::Random& random) const {
  ModifierList out;
  GenerateModifiersToList(out, random);
  return out;
}

int AttackModifierCollection::GenerateModifiersNonAlloc(std::span<engine::reflect::Shared<AttackModifier>> out,
                                                        engine::Random& random) const {
  int n = 0;
  for (const AttackModifierProbability& e : m_modifierProbabilities.entries) {
    // Checked before the draw: once out is full, later entries get no number and no chance. Slots
    // past the returned count keep what they held.
    if (n >= static_cast<int>(out.size())) break;
    if (e.m_modifier && e.m_probability > random.Range(0.0f, 100.0f)) out[static_cast<size_t>(n++)] = e.m_modifier;
  }
  return n;
}

void AttackModifierCollection::Normalize() {
  auto& list = m_modifierProbabilities.entries;
  // Empty entries go first, so they take no part in the sum or in the equal shares.
  list.erase(std::remove_if(list.begin(), list.end(), [](const AttackModifierProbability& e) { return !e.m_modifier; }),
             list.end());
  if (list.empty()) return;
  float sum = 0;
  for (const AttackModifierProbability& e : list) sum += e.m_probability;
  // Chances of 10 and 30 sum to 40 and become 25 and 75; four entries at 0 become 25 each.
  for (AttackModifierProbability& e : list)
    e.SetProbability(sum > 0 ? 100.0f / sum * e.m_probability : 100.0f / static_cast<float>(list.size()));
}

}  // namespace Qelvar::AttaskSystem

namespace engine::reflect {

void Codec<Qelvar::AttaskSystem::ModifierProbabilityList>::Read(const Json& j,
                                                                Qelvar::AttaskSystem::ModifierProbabilityList& v,
                                                                ReadContext& c) {
  Codec<std::vector<Qelvar::AttaskSystem::AttackModifierProbability>>::Read(j, v.entries, c);
  // Found now rather than when the first attack draws from it, in the middle of a fight.
  for (size_t i = 0; i < v.entries.size(); ++i)
    for (size_t k = 0; k < i; ++k) {
      // Each pair is compared once, by pointer; entries without a modifier may repeat.
      const auto* m = v.entries[i].m_modifier.get();
      if (m && m == v.entries[k].m_modifier.get()) {
        const std::string name = m->assetPath().empty() ? "a modifier" : "the modifier " + m->assetPath();
        c.Fail(name + " is listed twice (entries " + std::to_string(k) + " and " + std::to_string(i) +
               "): each modifier has one chance");
      }
    }
}

Json Codec<Qelvar::AttaskSystem::ModifierProbabilityList>::Write(const Qelvar::AttaskSystem::ModifierProbabilityList& v,
                                                                 const WriteContext& w) {
  return Codec<std::vector<Qelvar::AttaskSystem::AttackModifierProbability>>::Write(v.entries, w);
}

}  // namespace engine::reflect
