#pragma once
// Easing curves of configuration blends and camera effects. The lerps are not
// clamped: a share outside 0..1 extrapolates.
#include <cmath>

#include "engine/math/Types.h"

namespace Game::Character::Utils {

class Interpolation {
 public:
  template <class T>
  static T Lerp(const T& a, const T& b, float t) {
    return Mix(a, b, t);
  }
  template <class T>
  static T LerpS(const T& a, const T& b, float t) {
    return Mix(a, b, 3 * t * t - 2 * t * t * t);
  }
  // Fast start, flat finish: leaves a with slope 1 and reaches b with slope 0.
  template <class T>
  static T LerpS2(const T& a, const T& b, float t) {
    return Mix(a, b, t + t * t - t * t * t);
  }
  template <class T>
  static T LerpS3(const T& a, const T& b, float t) {
    return Mix(a, b, 1 - t - t * t + t * t * t);
  }
  static float LerpExpN(float a, float b, float t, float n) { return Mix(a, b, std::pow(t, n)); }
  static float EaseInOutCubic(float t, float b, float c, float d) {
    float u = t / (d / 2);
    if (u < 1) return c / 2 * u * u * u + b;
    u -= 2;
    return c / 2 * (u * u * u + 2) + b;
  }

 private:
  template <class T>
  static T Mix(const T& a, const T& b, float f) {
    return a * (1 - f) + b * f;
  }
};

}  // namespace Game::Character::Utils
