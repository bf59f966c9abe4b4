#pragma once
// The arena's progress as the attack modifiers see it: the wave number and the
// survival time. The game modes sit above combat and register one while an
// arena runs; without one the modifiers scale by 1.
class ArenaClock {
 public:
  virtual ~ArenaClock() = default;
  // Negative outside a wave game.
  virtual int WaveNumber() const = 0;
  // Seconds survived; negative outside a survival game.
  virtual float SurvivalTime() const = 0;
  static ArenaClock* Instance() { return instance_; }
  static void SetInstance(ArenaClock* clock) { instance_ = clock; }

 private:
  static inline ArenaClock* instance_ = nullptr;
};
