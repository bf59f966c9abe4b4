#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace engine {

namespace {
std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Values with 24 bits of resolution: every step of it is exactly representable
// as a float, so both 0 and 1 come out.
constexpr std::uint32_t kSteps = (1u << 24) - 1;
}  // namespace

Random::Random(std::uint64_t seed) { SetSeed(seed); }

void Random::SetSeed(std::uint64_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = SplitMix64(x), b = SplitMix64(x);
  state_.s = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
              static_cast<std::uint32_t>(b >> 32)};
  // xoshiro must never sit at the all-zero state.
  if (state_.s == std::array<std::uint32_t, 4>{}) state_.s[0] = 1;
}

void Random::SetState(const State& s) {
  state_ = s;
  if (state_.s == std::array<std::uint32_t, 4>{}) state_.s[0] = 1;
}

std::uint32_t Random::NextUInt() {
  // xoshiro128**
  auto& s = state_.s;
  const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

float Random::ToValue(std::uint32_t bits) { return static_cast<float>(bits >> 8) / static_cast<float>(kSteps); }

float Random::Value() { return ToValue(NextUInt()); }

float Random::Range(float min, float max) {
  const float v = Value();
  // Written as a blend so that v = 0 and v = 1 land exactly on the ends.
  const float r = min * (1.0f - v) + max * v;
  return math::Clamp(r, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int max) {
  if (min == max) return min;
  const bool down = max < min;
  const std::int64_t lo = down ? static_cast<std::int64_t>(max) + 1 : min;
  const std::uint32_t span =
      static_cast<std::uint32_t>(down ? static_cast<std::int64_t>(min) - max : static_cast<std::int64_t>(max) - min);
  // Multiply-shift with rejection: uniform over 0..span-1 without modulo bias.
  std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextUInt()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(lo + static_cast<std::int64_t>(m >> 32));
}

Vector3 Random::InsideUnitSphere() {
  for (;;) {
    const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector2 Random::InsideUnitCircle() {
  for (;;) {
    const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector3 Random::OnUnitSphere() {
  for (;;) {
    const Vector3 p = InsideUnitSphere();
    const float sqr = glm::dot(p, p);
    // Points near the centre have a poorly defined direction.
    if (sqr > 1e-4f) return p / std::sqrt(sqr);
  }
}

Quaternion Random::Rotation() {
  // Shoemake's uniform rotation from three uniform numbers.
  const float u1 = Value(), u2 = Value() * 2.0f * math::Pi, u3 = Value() * 2.0f * math::Pi;
  const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  return glm::normalize(Quaternion(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

Random& Random::Global() {
  static Random r;
  return r;
}

}  // namespace engine
