#pragma once
// The share of damage removed per damage type (0 none, 1 all). Each value
// written is clamped to the table's own limits; adding two tables adds their
// limits too, so a combined table may hold values above 1.
#include <vector>

#include "combat/DamageType.h"
#include "engine/reflect/Codec.h"

struct DefencePrimitive {
  ::DamageType DamageType = ::DamageType::Instant;
  float DefenceMultiplier = 0;
  static void Reflect(engine::reflect::FieldList<DefencePrimitive>& t);
};

class Defence {
 public:
  std::vector<DefencePrimitive> defencePrimitives;
  float MinLimit = 0;
  float MaxLimit = 1;

  void Init(int capacity) { defencePrimitives.reserve(static_cast<size_t>(capacity)); }
  // 0 without an entry of that type; of several (editor data only) the last counts.
  float GetValue(DamageType type) const;
  // Clamped to MinLimit..MaxLimit, into the first entry of the type or a new one.
  void SetValue(DamageType type, float defValue);
  // Takes other's limits, then each of other's entries; entries other lacks stay.
  void Set(const Defence& other);
  void Add(const Defence& other);
  // The limits are added here as well, exactly as in Add.
  void Sub(const Defence& other);

  Defence operator+(const Defence& b) const;
  Defence operator-(const Defence& b) const;
  Defence operator*(float k) const;

  static void Reflect(engine::reflect::FieldList<Defence>& t);
};
