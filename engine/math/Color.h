/*
 * Holds a colour as four floats and does arithmetic on it channel by channel. No channel is ever
 * clamped, so sums, differences and scalings can leave 0..1 and stay there until the caller brings
 * them back. Alpha takes part in the arithmetic operators like the other channels; WithAlpha puts
 * a chosen alpha back afterwards.
 */
#pragma once
// An RGBA colour with components in 0..1.
#include "engine/math/Types.h"

namespace engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color Cyan() { return {0, 1, 1, 1}; }
  static constexpr Color Magenta() { return {1, 0, 1, 1}; }
  Vector4 ToVector() const { return {r, g, b, a}; }
  bool operator==(const Color&) const = default;
  // Scales alpha too: White() * 0.5f is a half-transparent grey, not an opaque one.
  Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  // Component-wise: tints one colour by another.
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Color operator/(float k) const { return {r / k, g / k, b / k, a / k}; }
  // 8-bit channels (0..255), as colour pickers and images give them.
  static constexpr Color FromBytes(int r8, int g8, int b8, int a8 = 255) {
    // The float divisor keeps this from being integer division, which would turn 128 into 0
    // instead of about 0.502.
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
  }
  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Perceived brightness (Rec. 601 weights).
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  // A t outside 0..1 extrapolates: from 0.2 to 0.6, t = 1.5 gives 0.8.
  static Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static Color Lerp(const Color& x, const Color& y, float t) {
    return LerpUnclamped(x, y, t < 0 ? 0 : (t > 1 ? 1 : t));
  }
};

}  // namespace engine
