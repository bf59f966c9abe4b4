/*
 * Turns lists of points into ribbon meshes that face the camera. A line's points are set by its
 * callers, while a trail records its own in Advance, which also drops old ones and stores the
 * clock that Collect ages them by. Both Collect methods fill a width and a colour per point into
 * scratch arrays, and BuildRibbon rebuilds the mesh from these for that camera's position. The
 * points are in world space by then, so the mesh is submitted with an identity matrix.
 */
#include "engine/render/LineRenderer.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Codecs.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

ENGINE_REFLECT(LineRenderer, engine::Renderer) {
  t.Field("positions", &LineRenderer::positions);
  t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  t.Field("loop", &LineRenderer::loop);
  t.Field("startWidth", &LineRenderer::startWidth);
  t.Field("endWidth", &LineRenderer::endWidth);
  t.Field("startColor", &LineRenderer::startColor);
  t.Field("endColor", &LineRenderer::endColor);
}

ENGINE_REFLECT(TrailRenderer, engine::Renderer) {
  t.Field("time", &TrailRenderer::time);
  t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  t.Field("emitting", &TrailRenderer::emitting);
  t.Field("startWidth", &TrailRenderer::startWidth);
  t.Field("endWidth", &TrailRenderer::endWidth);
  t.Field("startColor", &TrailRenderer::startColor);
  t.Field("endColor", &TrailRenderer::endColor);
}

namespace render {

// Makes two vertices per point and two triangles per segment. A loop visits point 0 again at the
// end, so that u reaches 1 there instead of running back to 0: 4 points give 10 vertices and 24
// indices, or 8 and 18 when open.
void BuildRibbon(Mesh& m, const Vector3* p, const float* widths, const Color* colors, int n, const Vector3& eye,
                 bool loop) {
  m.vertices.clear();
  m.normals.clear();
  m.uv.clear();
  m.colors.clear();
  m.indices.clear();
  if (n >= 2) {
    const int count = loop ? n + 1 : n;
    // The whole length must be known before the first u: points at x = 0, 1 and 4 get u = 0, 0.25
    // and 1.
    float total = 0;
    for (int i = 1; i < count; ++i) total += glm::length(p[i % n] - p[(i - 1) % n]);
    float along = 0;
    for (int i = 0; i < count; ++i) {
      const Vector3 here = p[i % n];
      if (i > 0) along += glm::length(here - p[(i - 1) % n]);
      // In a loop the first and last passes see the same two neighbours, so both ends of the strip
      // get the same direction and the seam closes.
      const Vector3 prev = i > 0 ? p[(i - 1) % n] : (loop ? p[n - 1] : here);
      const Vector3 next = i + 1 < count ? p[(i + 1) % n] : (loop ? p[1 % n] : here);
      Vector3 dir = next - prev;
      if (glm::length(dir) < 1e-6f) dir = Vector3(0, 0, 1);
      const Vector3 toEye = eye - here;
      Vector3 side = glm::cross(glm::normalize(dir), toEye);
      // The cross product vanishes when the eye looks straight along the line, and normalizing it
      // would give NaN.
      side = glm::length(side) > 1e-6f ? glm::normalize(side) : Vector3(1, 0, 0);
      const float half = widths[i % n] * 0.5f;
      const float u = total > 0 ? along / total : 0;
      const Vector3 normal = glm::length(toEye) > 0 ? glm::normalize(toEye) : Vector3(0, 0, -1);
      for (float s : {-1.0f, 1.0f}) {
        m.vertices.push_back(here + side * (half * s));
        m.normals.push_back(normal);
        m.uv.push_back({u, s < 0 ? 0.0f : 1.0f});
        m.colors.push_back(colors[i % n]);
      }
      if (i > 0) {
        // Point i owns vertices 2i and 2i + 1, so the segment ending at point 2 has b = 2 and uses
        // vertices 2 to 5.
        const auto b = static_cast<std::uint32_t>(2 * (i - 1));
        for (std::uint32_t k : {b, b + 2, b + 1, b + 1, b + 2, b + 3}) m.indices.push_back(k);
      }
    }
  }
  m.MarkChanged();
}

}  // namespace render

void LineRenderer::SetPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n))); }

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index < 0 || index >= positionCount()) {
    log::Error("LineRenderer '{}': position {} is outside its {} points", name(), index, positionCount());
    return;
  }
  positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3(0);
  return positions[static_cast<size_t>(index)];
}

render::Bounds LineRenderer::bounds() const {
  if (positions.empty()) return {transform()->position(), Vector3(0)};
  const Matrix4x4 m = useWorldSpace ? Matrix4x4(1) : transform()->localToWorldMatrix();
  render::Bounds b{Vector3(m * Vector4(positions[0], 1)), Vector3(0)};
  for (auto& p : positions) b.Encapsulate(Vector3(m * Vector4(p, 1)));
  // The ribbon can turn any way about its points, so half the greater width is added on every
  // axis.
  const float pad = std::max(startWidth, endWidth) * 0.5f;
  b.extents += Vector3(pad);
  return b;
}

void LineRenderer::Collect(const Camera& camera, render::DrawList& out) {
  const int n = positionCount();
  if (n < 2) return;
  const Matrix4x4 m = useWorldSpace ? Matrix4x4(1) : transform()->localToWorldMatrix();
  auto& world = scratchPoints_;
  auto& widths = scratchWidths_;
  auto& colors = scratchColors_;
  world.resize(static_cast<size_t>(n));
  widths.resize(static_cast<size_t>(n));
  colors.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // t goes by index while u goes by distance: with points at x = 0, 1 and 4 the middle one has t
    // = 0.5 but u = 0.25.
    const float t = n > 1 ? float(i) / float(n - 1) : 0;
    world[i] = Vector3(m * Vector4(positions[i], 1));
    widths[i] = startWidth + (endWidth - startWidth) * t;
    colors[i] = Color::Lerp(startColor, endColor, t);
  }
  // Seen from the eye, the ribbon's triangles wind the opposite way to the built-in primitives, so
  // both sides have to be drawn.
  doubleSided_ = true;
  render::BuildRibbon(*mesh_, world.data(), widths.data(), colors.data(), n, camera.transform()->position(), loop);
  AddMeshItems(camera, mesh_.get(), Matrix4x4(1), out);
}

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::Advance(double now) {
  now_ = now;
  while (!points_.empty() && now - points_.front().born > time) points_.pop_front();
  // Expiry comes before this test, so a trail that has stopped emitting still runs out.
  if (!emitting) return;
  const Vector3 p = transform()->position();
  // Distance is measured from the last recorded point, not the last frame: with a spacing of 0.1,
  // steps of 0.04 in one direction record every third frame.
  if (points_.empty() || glm::length(p - points_.back().position) >= minVertexDistance) points_.push_back({p, now});
}

render::Bounds TrailRenderer::bounds() const {
  if (points_.empty()) return {transform()->position(), Vector3(0)};
  render::Bounds b{points_.front().position, Vector3(0)};
  for (auto& p : points_) b.Encapsulate(p.position);
  b.extents += Vector3(std::max(startWidth, endWidth) * 0.5f);
  return b;
}

void TrailRenderer::Collect(const Camera& camera, render::DrawList& out) {
  const int n = positionCount();
  if (n < 2) return;
  auto& pts = scratchPoints_;
  auto& widths = scratchWidths_;
  auto& colors = scratchColors_;
  pts.resize(static_cast<size_t>(n));
  widths.resize(static_cast<size_t>(n));
  colors.resize(static_cast<size_t>(n));
  // The newest point is the trail's start.
  for (int i = 0; i < n; ++i) {
    const Point& p = points_[static_cast<size_t>(n - 1 - i)];
    // The share of its life a point has used: 0.5 s old with a time of 2 gives 0.25, so widths 0.2
    // to 0 give 0.15. A time of 0 would divide by zero, so it counts as fully aged.
    const float age = time > 0 ? static_cast<float>((now_ - p.born) / time) : 1.0f;
    pts[i] = p.position;
    widths[i] = startWidth + (endWidth - startWidth) * std::clamp(age, 0.0f, 1.0f);
    colors[i] = Color::Lerp(startColor, endColor, age);
  }
  doubleSided_ = true;
  render::BuildRibbon(*mesh_, pts.data(), widths.data(), colors.data(), n, camera.transform()->position());
  AddMeshItems(camera, mesh_.get(), Matrix4x4(1), out);
}

}  // namespace engine
