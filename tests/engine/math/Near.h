/*
 * Gives the math tests tolerant comparisons whose failure messages show the values involved.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/math/Math.h"

namespace math_test {

// The tolerance bounds the distance between the points, not each component. A NaN fails the
// comparison and so reports a failure.
inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b, float tol = 1e-4f) {
  if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// The same rotation (q and -q are one rotation).
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                                               float tol = 1e-4f) {
  // The dot product is the cosine of half the angle between the rotations, so the default
  // tolerance accepts about 1.6 degrees.
  const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  if (d >= 1.0f - tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ: |dot| = " << d;
}

}  // namespace math_test
