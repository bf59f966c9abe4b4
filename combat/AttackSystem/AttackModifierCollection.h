#pragma once
// Modifiers with a chance each (percent), and the draw that picks which of them
// an attack carries. The list is the one store: the lookups, the changes and
// the draws all see it, in list order.
//
// In data: { "m_modifierProbabilities": [ { "m_modifier": { "$asset": "arena/WaveDamage.json" },
//                                           "m_probability": 25 } ] }
// A modifier listed twice is a data error.
#include <span>
#include <vector>

#include "combat/AttackSystem/Attack.h"
#include "combat/AttackSystem/AttackModifier.h"
#include "engine/reflect/Registry.h"

namespace engine {
class Random;
}

namespace Qelvar::AttaskSystem {

struct AttackModifierProbability {
  engine::reflect::Shared<AttackModifier> m_modifier;
  float m_probability = 0;

  const AttackModifier* Modifier() const { return m_modifier.get(); }
  float Probability() const { return m_probability; }
  void SetProbability(float p);

  static void Reflect(engine::reflect::FieldList<AttackModifierProbability>& t);
};

// The list as data reads it: each modifier at most once.
struct ModifierProbabilityList {
  std::vector<AttackModifierProbability> entries;
};

class AttackModifierCollection {
 public:
  ModifierProbabilityList m_modifierProbabilities;

  std::vector<AttackModifierProbability>& ModifierProbabilities() { return m_modifierProbabilities.entries; }
  const std::vector<AttackModifierProbability>& ModifierProbabilities() const {
    return m_modifierProbabilities.entries;
  }

  bool HasModifier(const AttackModifier* modifier) const { return Find(modifier) != nullptr; }
  // 0 for a modifier not listed.
  float GetPropobility(const AttackModifier* modifier) const;
  // A listed modifier takes the chance clamped to 0..100; a new one is listed
  // with the chance as given.
  void SetPropobility(const engine::reflect::Shared<AttackModifier>& modifier, float propobility);
  // A new modifier takes the chance as given; a listed one with chance p takes
  // the chance that either happens, p + (100 - p) / 100 x added.
  void AddPropobility(const engine::reflect::Shared<AttackModifier>& modifier, float addedPropobility);

  // Each listed modifier is taken when its chance is above a number drawn
  // from 0 to 100: a chance of 0 never, a chance of 100 all but always.
  ModifierList GenerateModifiers(engine::Random& random) const;
  void GenerateModifiersToList(ModifierList& out, engine::Random& random) const;
  // Fills out from its start and stops when it is full; the count written.
  int GenerateModifiersNonAlloc(std::span<engine::reflect::Shared<AttackModifier>> out, engine::Random& random) const;

  // Drops entries without a modifier; then scales the chances to sum to 100
  // (equal shares when they sum to 0).
  void Normalize();

  static void Reflect(engine::reflect::FieldList<AttackModifierCollection>& t);

 private:
  const AttackModifierProbability* Find(const AttackModifier* modifier) const;
  AttackModifierProbability* Find(const AttackModifier* modifier);
};

}  // namespace Qelvar::AttaskSystem

namespace engine::reflect {
template <>
struct Codec<Qelvar::AttaskSystem::ModifierProbabilityList> {
  static void Read(const Json& j, Qelvar::AttaskSystem::ModifierProbabilityList& v, ReadContext& c);
  static Json Write(const Qelvar::AttaskSystem::ModifierProbabilityList& v, const WriteContext& w);
};
}  // namespace engine::reflect
