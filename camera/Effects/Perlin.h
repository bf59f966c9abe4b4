#pragma once
// Classic lattice gradient noise in one, two and three dimensions. The tables
// are shuffled from the runtime's seeded random source, so a seeded headless run
// shakes the same way every time.
#include <array>

namespace engine {
class Random;
}

namespace Game::Character::CameraEffects {

class Perlin {
 public:
  static constexpr int B = 256;
  static constexpr int BM = 255;
  static constexpr int N = 4096;

  // Draws its tables from the given source (the global one when null).
  explicit Perlin(engine::Random* source = nullptr);

  float Noise(float x) const;
  float Noise(float x, float y) const;
  float Noise(float x, float y, float z) const;

 private:
  std::array<int, B + B + 2> p{};
  std::array<float, B + B + 2> g1{};
  std::array<std::array<float, 2>, B + B + 2> g2{};
  std::array<std::array<float, 3>, B + B + 2> g3{};
};

}  // namespace Game::Character::CameraEffects
