#pragma once
// Modifiers whose scale grows with the arena's progress: by the wave number, or
// by the survival time's whole seconds within the minute. The curve gives the
// scale up to its last key; past it the scale grows on a line.
//
//   { "type": "WaveAttackModifier", "MultiplayCurve": [[0, 1], [10, 2]], "InfiniteCoef": 0.1, "InfiniteOffset": 1 }
#include "combat/AttackSystem/AttackModifier.h"
#include "engine/math/AnimationCurve.h"

namespace Qelvar::AttaskSystem {

class ProgressAttackModifier : public AttackModifier {
 public:
  engine::AnimationCurve MultiplayCurve;
  float InfiniteCoef = 0;
  float InfiniteOffset = 1;

  // The largest key time of the curve; 0 without keys.
  float LastCurveTime() const { return MultiplayCurve.length() > 0 ? MultiplayCurve.lastTime() : 0.0f; }
  // 1 while the progress is negative (no arena game).
  float ScaleAt(float progress) const;
  virtual float Scale() const = 0;

  float PreModify(const Attack& attack) const override;
  float PostModify(const Attack& attack) const override;
};

class WaveAttackModifier : public ProgressAttackModifier {
 public:
  float Scale() const override;
};

class SurvivalAttackModifier : public ProgressAttackModifier {
 public:
  float Scale() const override;
};

}  // namespace Qelvar::AttaskSystem
