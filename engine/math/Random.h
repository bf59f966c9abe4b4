#pragma once
// A seedable random source. The same seed gives the same sequence on every
// machine, so headless runs and replays repeat exactly. The runtime seeds the
// global source from its options; components draw from Random::Global().
#include <array>
#include <cstdint>

#include "engine/math/Types.h"

namespace engine {

class Random {
 public:
  struct State {
    std::array<std::uint32_t, 4> s{};
    bool operator==(const State&) const = default;
  };

  explicit Random(std::uint64_t seed = 0x5eed);
  void SetSeed(std::uint64_t seed);
  // Save and restore the position in the sequence.
  State state() const { return state_; }
  void SetState(const State& s);

  // 0..1 with both ends included.
  float Value();
  // min..max with both ends included (either order).
  float Range(float min, float max);
  // min..max-1: max is never returned, unless min equals max. With max below min
  // the result lies in max+1..min.
  int Range(int min, int max);
  // A point inside (or on) the unit sphere / circle, uniform over its volume / area.
  Vector3 InsideUnitSphere();
  Vector2 InsideUnitCircle();
  // A uniform direction.
  Vector3 OnUnitSphere();
  // A uniform rotation.
  Quaternion Rotation();
  // 32 random bits.
  std::uint32_t NextUInt();
  // The 0..1 value that 32 random bits stand for: all zeros give 0, all ones 1.
  static float ToValue(std::uint32_t bits);

  static Random& Global();

 private:
  State state_;
};

}  // namespace engine
