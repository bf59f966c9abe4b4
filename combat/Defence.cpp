/*
 * Holds a table of damage reduction per damage type and the arithmetic that combines such tables.
 * SetValue clamps against the table's current limits, so Set, Add and Sub change the limits first
 * and write the entries after. The operators build their result in a new table and leave their
 * operands as they were. The enum names and Reflect functions bind the tables to named data
 * fields.
 */
#include "combat/Defence.h"

#include <algorithm>

#include "engine/json/Serializer.h"
#include "engine/reflect/Registry.h"

ENGINE_ENUM(DamageType, {"Instant", DamageType::Instant}, {"MeleeHit", DamageType::MeleeHit},
            {"Bullet", DamageType::Bullet}, {"Explosion", DamageType::Explosion}, {"Water", DamageType::Water},
            {"Collision", DamageType::Collision}, {"Energy", DamageType::Energy});
ENGINE_JSON_ENUM(DamageType, "DamageType", engine::reflect::EnumNames<DamageType>::names);
ENGINE_ENUM(HitEffectType, {"Blood", HitEffectType::Blood}, {"Sparks", HitEffectType::Sparks});
ENGINE_JSON_ENUM(HitEffectType, "HitEffectType", engine::reflect::EnumNames<HitEffectType>::names);

void DefencePrimitive::Reflect(engine::reflect::FieldList<DefencePrimitive>& t) {
  t.Field("DamageType", &DefencePrimitive::DamageType);
  t.Field("DefenceMultiplier", &DefencePrimitive::DefenceMultiplier);
}

void Defence::Reflect(engine::reflect::FieldList<Defence>& t) {
  t.Field("defencePrimitives", &Defence::defencePrimitives);
  t.Field("MinLimit", &Defence::MinLimit);
  t.Field("MaxLimit", &Defence::MaxLimit);
}

float Defence::GetValue(DamageType type) const {
  float v = 0;
  for (const auto& p : defencePrimitives)
    if (p.DamageType == type) v = p.DefenceMultiplier;
  return v;
}

void Defence::SetValue(DamageType type, float defValue) {
  // Not std::clamp: after a Sub the limits need not be ordered, and that must not be undefined.
  const float v = std::max(MinLimit, std::min(defValue, MaxLimit));
  for (auto& p : defencePrimitives)
    if (p.DamageType == type) {
      p.DefenceMultiplier = v;
      return;
    }
  defencePrimitives.push_back({type, v});
}

void Defence::Set(const Defence& other) {
  MinLimit = other.MinLimit;
  MaxLimit = other.MaxLimit;
  for (const auto& p : other.defencePrimitives) SetValue(p.DamageType, p.DefenceMultiplier);
}

void Defence::Add(const Defence& other) {
  MinLimit += other.MinLimit;
  MaxLimit += other.MaxLimit;
  // With both tables at limits 0 to 1, 0.7 plus 0.6 is stored as 1.3, because the upper limit is
  // already 2 here. A type this table lacks starts from 0.
  for (const auto& p : other.defencePrimitives) SetValue(p.DamageType, GetValue(p.DamageType) + p.DefenceMultiplier);
}

void Defence::Sub(const Defence& other) {
  MinLimit += other.MinLimit;
  MaxLimit += other.MaxLimit;
  // With default limits, 0.3 minus 0.5 is stored as 0, the lower limit.
  for (const auto& p : other.defencePrimitives) SetValue(p.DamageType, GetValue(p.DamageType) - p.DefenceMultiplier);
}

Defence Defence::operator+(const Defence& b) const {
  Defence r;
  r.Set(*this);
  r.Add(b);
  return r;
}

Defence Defence::operator-(const Defence& b) const {
  Defence r;
  r.Set(*this);
  r.Sub(b);
  return r;
}

Defence Defence::operator*(float k) const {
  Defence r;
  r.Set(*this);
  // The limits aren't scaled: within 0 to 1, 0.6 times 2 gives 1.
  for (auto& p : r.defencePrimitives)
    p.DefenceMultiplier = std::max(MinLimit, std::min(p.DefenceMultiplier * k, MaxLimit));
  return r;
}
