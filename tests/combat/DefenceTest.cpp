/*
 * Pins down the arithmetic of the damage defence tables: how single values are clamped and how
 * whole tables are copied, added, subtracted and scaled. Each table carries its own limits, and
 * the operations treat these limits differently.
 */
#include <gtest/gtest.h>

#include "combat/Defence.h"

namespace {

// Limits go in before the value, because SetValue clamps to the limits in force at that moment.
Defence Table(float bullet, float min = 0, float max = 1) {
  Defence d;
  d.MinLimit = min;
  d.MaxLimit = max;
  d.SetValue(DamageType::Bullet, bullet);
  return d;
}

// 1.7 is stored as 1, then -0.5 replaces it as 0 in the same entry. A type without an entry reads
// as 0.
TEST(Defence, SetValueClampsToTheLimitsAndKeepsOneEntryPerType) {
  Defence d;
  d.SetValue(DamageType::Bullet, 1.7f);
  d.SetValue(DamageType::Bullet, -0.5f);
  d.SetValue(DamageType::Energy, 0.25f);
  EXPECT_EQ(d.defencePrimitives.size(), 2u);
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Bullet), 0);
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Energy), 0.25f);
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Water), 0);
}

TEST(Defence, EditorDuplicatesCountTheLastEntry) {
  Defence d;
  d.defencePrimitives = {{DamageType::Bullet, 0.2f}, {DamageType::Bullet, 0.9f}};
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Bullet), 0.9f);
}

TEST(Defence, SetFromASmallerTableKeepsTheExtraEntries) {
  Defence d = Table(0.1f);
  d.SetValue(DamageType::Explosion, 0.4f);
  d.Set(Table(0.8f, 0, 2));
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Bullet), 0.8f);
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Explosion), 0.4f);
  EXPECT_FLOAT_EQ(d.MaxLimit, 2);
}

// 0.7 + 0.6 = 1.3 survives because the limits are added too, 1 + 1 = 2.
TEST(Defence, AddingTablesAddsTheirLimits) {
  const Defence a = Table(0.7f), b = Table(0.6f);
  const Defence sum = a + b;
  EXPECT_FLOAT_EQ(sum.GetValue(DamageType::Bullet), 1.3f);
  EXPECT_FLOAT_EQ(sum.MinLimit, 0);
  EXPECT_FLOAT_EQ(sum.MaxLimit, 2);
  EXPECT_FLOAT_EQ(a.GetValue(DamageType::Bullet), 0.7f) << "operands stay unchanged";
}

TEST(Defence, SubtractingAlsoAddsTheLimits) {
  const Defence diff = Table(0.7f) - Table(0.2f);
  EXPECT_FLOAT_EQ(diff.GetValue(DamageType::Bullet), 0.5f);
  EXPECT_FLOAT_EQ(diff.MaxLimit, 2);
}

// 0.7 * 2 = 1.4 is cut to 1, as scaling leaves the limit alone.
TEST(Defence, ScalingClampsToTheFirstTablesLimits) {
  EXPECT_FLOAT_EQ((Table(0.7f) * 2).GetValue(DamageType::Bullet), 1);
  EXPECT_FLOAT_EQ((Table(0.3f) * 2).GetValue(DamageType::Bullet), 0.6f);
}

}  // namespace
