#pragma once
// Debug lines and spheres for developer views: drawn over the scene by every
// camera for their duration (0: this frame only).
#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/render/Mesh.h"

namespace engine::render {

class DebugDraw {
 public:
  static void Line(const Vector3& a, const Vector3& b, const Color& color = Color::White(), float duration = 0);
  static void Ray(const Vector3& origin, const Vector3& dir, const Color& color = Color::White(), float duration = 0);
  static void Sphere(const Vector3& center, float radius, const Color& color = Color::White(), float duration = 0);
  static void Box(const Vector3& center, const Vector3& size, const Color& color = Color::White(), float duration = 0);
  // Off: nothing is recorded or drawn.
  static void SetEnabled(bool on);
  static bool enabled();
  static int lineCount();  // segments waiting to be drawn
  static void Clear();
  // The render pass: the segments as one line mesh, then drops the expired ones.
  static const Mesh& Build();
  static void EndFrame(double now);
};

}  // namespace engine::render
