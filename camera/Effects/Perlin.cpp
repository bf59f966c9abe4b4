/*
 * Builds shuffled gradient tables once and turns coordinates into smooth noise from them. The
 * constructor fills the tables and the Noise overloads only read them, so one object gives the
 * same value for the same point throughout its life. Each overload finds the lattice cell per
 * axis, takes the gradient contribution at each corner and blends these with eased weights.
 */
#include "camera/Effects/Perlin.h"

#include <cmath>
#include <utility>

#include "engine/math/Random.h"

namespace Game::Character::CameraEffects {

namespace {

float SCurve(float t) { return t * t * (3.0f - 2.0f * t); }
float Lerp(float t, float a, float b) { return a + t * (b - a); }

// The lattice cell of one coordinate: the two corner indices and the offsets from them.
struct Cell {
  int b0, b1;
  float r0, r1;
};
// Adding N keeps the cast rounding down for inputs above -4096, since a cast truncates toward
// zero. For v = -0.25, t is 4095.75, so b0 is 255, b1 wraps to 0, r0 is 0.75 and r1 is -0.25.
Cell Setup(float v) {
  const float t = v + static_cast<float>(Perlin::N);
  const int it = static_cast<int>(t);
  Cell c;
  c.b0 = it & Perlin::BM;
  c.b1 = (c.b0 + 1) & Perlin::BM;
  c.r0 = t - static_cast<float>(it);
  c.r1 = c.r0 - 1.0f;
  return c;
}

template <std::size_t D>
void Normalise(std::array<float, D>& v) {
  float s = 0;
  for (float c : v) s += c * c;
  s = std::sqrt(s);
  // A zero draw stays zero rather than dividing by nothing.
  if (s > 0)
    for (float& c : v) c /= s;
}

}  // namespace

Perlin::Perlin(engine::Random* source) {
  engine::Random& r = source ? *source : engine::Random::Global();
  // A draw of 0 gives -1 and one of 384 gives 0.5. The order of the draws decides the tables a
  // seed produces.
  auto component = [&r] { return static_cast<float>(r.Range(0, B + B) - B) / B; };
  for (int i = 0; i < B; ++i) {
    p[i] = i;
    g1[i] = component();
    for (auto& c : g2[i]) c = component();
    Normalise(g2[i]);
    for (auto& c : g3[i]) c = component();
    Normalise(g3[i]);
  }
  for (int i = B - 1; i > 0; --i) std::swap(p[i], p[r.Range(0, B)]);
  // The repeated half lets a sum such as p[i] + b0, at most 255 + 255 = 510, index the tables
  // without another mask.
  for (int i = 0; i < B + 2; ++i) {
    p[B + i] = p[i];
    g1[B + i] = g1[i];
    g2[B + i] = g2[i];
    g3[B + i] = g3[i];
  }
}

// At a whole coordinate both r0 and the weight are 0, so the result is 0.
float Perlin::Noise(float x) const {
  const Cell c = Setup(x);
  const float sx = SCurve(c.r0);
  const float u = c.r0 * g1[p[c.b0]];
  const float v = c.r1 * g1[p[c.b1]];
  return Lerp(sx, u, v);
}

float Perlin::Noise(float x, float y) const {
  const Cell cx = Setup(x), cy = Setup(y);
  const int i = p[cx.b0], j = p[cx.b1];
  const int b00 = p[i + cy.b0], b10 = p[j + cy.b0], b01 = p[i + cy.b1], b11 = p[j + cy.b1];
  const float sx = SCurve(cx.r0), sy = SCurve(cy.r0);
  auto at = [this](int b, float rx, float ry) { return rx * g2[b][0] + ry * g2[b][1]; };
  const float a = Lerp(sx, at(b00, cx.r0, cy.r0), at(b10, cx.r1, cy.r0));
  const float b = Lerp(sx, at(b01, cx.r0, cy.r1), at(b11, cx.r1, cy.r1));
  return Lerp(sy, a, b);
}

// Blends along x and then y for the near z face (c) and the far one (d), then between them along
// z.
float Perlin::Noise(float x, float y, float z) const {
  const Cell cx = Setup(x), cy = Setup(y), cz = Setup(z);
  const int i = p[cx.b0], j = p[cx.b1];
  const int b00 = p[i + cy.b0], b10 = p[j + cy.b0], b01 = p[i + cy.b1], b11 = p[j + cy.b1];
  const float sx = SCurve(cx.r0), sy = SCurve(cy.r0), sz = SCurve(cz.r0);
  auto at = [this](int b, float rx, float ry, float rz) { return rx * g3[b][0] + ry * g3[b][1] + rz * g3[b][2]; };
  float u = at(b00 + cz.b0, cx.r0, cy.r0, cz.r0), v = at(b10 + cz.b0, cx.r1, cy.r0, cz.r0);
  float a = Lerp(sx, u, v);
  u = at(b01 + cz.b0, cx.r0, cy.r1, cz.r0);
  v = at(b11 + cz.b0, cx.r1, cy.r1, cz.r0);
  float b = Lerp(sx, u, v);
  const float c = Lerp(sy, a, b);
  u = at(b00 + cz.b1, cx.r0, cy.r0, cz.r1);
  v = at(b10 + cz.b1, cx.r1, cy.r0, cz.r1);
  a = Lerp(sx, u, v);
  u = at(b01 + cz.b1, cx.r0, cy.r1, cz.r1);
  v = at(b11 + cz.b1, cx.r1, cy.r1, cz.r1);
  b = Lerp(sx, u, v);
  const float d = Lerp(sy, a, b);
  return Lerp(sz, c, d);
}

}  // namespace Game::Character::CameraEffects
