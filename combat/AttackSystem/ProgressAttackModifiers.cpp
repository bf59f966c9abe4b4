/*
 * Scales an attack's damage by a factor that follows the arena clock. The derived classes turn the
 * clock into a progress number, the shared ScaleAt maps it to a factor, and PreModify multiplies
 * it in.
 */
#include "combat/AttackSystem/ProgressAttackModifiers.h"

#include <cmath>

#include "combat/AttackSystem/ArenaClock.h"
#include "combat/AttackSystem/Attack.h"
#include "engine/reflect/MathCodecs.h"

namespace Qelvar::AttaskSystem {

float ProgressAttackModifier::ScaleAt(float progress) const {
  if (progress < 0) return 1;
  // With keys [0, 1] and [10, 2], InfiniteCoef 0.1 and InfiniteOffset 1, wave 10 still reads the
  // curve and gives 2, while wave 20 gives 20 * 0.1 + 1 = 3.
  if (LastCurveTime() >= progress) return MultiplayCurve.Evaluate(progress);
  return progress * InfiniteCoef + InfiniteOffset;
}

float ProgressAttackModifier::PreModify(const Attack& attack) const { return attack.Damage() * Scale(); }
float ProgressAttackModifier::PostModify(const Attack& attack) const { return attack.Damage(); }

float WaveAttackModifier::Scale() const {
  const ArenaClock* clock = ArenaClock::Instance();
  return ScaleAt(clock ? static_cast<float>(clock->WaveNumber()) : -1.0f);
}

float SurvivalAttackModifier::Scale() const {
  const ArenaClock* clock = ArenaClock::Instance();
  if (!clock || clock->SurvivalTime() < 0) return 1;
  // 75.8 seconds become 75 and then 15, so the scale starts over each minute.
  const float seconds = std::floor(clock->SurvivalTime());
  return ScaleAt(std::fmod(seconds, 60.0f));
}

ENGINE_ASSET(ProgressAttackModifier, AttackModifier) {
  t.Field("MultiplayCurve", &ProgressAttackModifier::MultiplayCurve);
  t.Field("InfiniteCoef", &ProgressAttackModifier::InfiniteCoef);
  t.Field("InfiniteOffset", &ProgressAttackModifier::InfiniteOffset);
}
ENGINE_ASSET(WaveAttackModifier, ProgressAttackModifier) {}
ENGINE_ASSET(SurvivalAttackModifier, ProgressAttackModifier) {}

}  // namespace Qelvar::AttaskSystem
