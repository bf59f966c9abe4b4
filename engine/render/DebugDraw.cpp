/*
 * Collects coloured line segments, each with an expiry time, and turns them into one line mesh on
 * demand. Ray, Sphere and Box all break down into calls to Line, the one place that records. In a
 * frame Build comes first and EndFrame after the drawing, since Build itself removes nothing.
 */
#include "engine/render/DebugDraw.h"

#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::render {

namespace {
struct Segment {
  Vector3 a, b;
  Color color;
  double until;
};
struct State {
  std::vector<Segment> segments;
  bool enabled = true;
  MeshPtr mesh = std::make_shared<Mesh>("DebugLines");
};
State& S() {
  static State s;
  return s;
}
}  // namespace

// A negative duration counts as 0, which makes the segment expire at the current time, so the next
// EndFrame drops it.
void DebugDraw::Line(const Vector3& a, const Vector3& b, const Color& c, float duration) {
  if (S().enabled) S().segments.push_back({a, b, c, Time::unscaledTime() + std::max(0.0f, duration)});
}

void DebugDraw::Ray(const Vector3& o, const Vector3& d, const Color& c, float duration) { Line(o, o + d, c, duration); }

// Draws three circles, one around each axis, of 24 segments each: 72 lines a call.
void DebugDraw::Sphere(const Vector3& center, float radius, const Color& c, float duration) {
  constexpr int N = 24;
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < N; ++i) {
      auto at = [&](int k) {
        const float a = 2 * math::Pi * k / N;
        Vector3 p(0);
        p[(axis + 1) % 3] = std::cos(a) * radius;
        p[(axis + 2) % 3] = std::sin(a) * radius;
        return center + p;
      };
      Line(at(i), at(i + 1), c, duration);
    }
}

void DebugDraw::Box(const Vector3& center, const Vector3& size, const Color& c, float duration) {
  const Vector3 h = size * 0.5f;
  // The bits of i choose the side on x, y and z: corner 5 (binary 101) is at +x, -y, +z.
  auto corner = [&](int i) {
    return center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
  };
  // Joining a corner only to those with one more bit set gives each of the 12 edges once.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) Line(corner(i), corner(i | bit), c, duration);
}

void DebugDraw::SetEnabled(bool on) {
  S().enabled = on;
  if (!on) S().segments.clear();
}
bool DebugDraw::enabled() { return S().enabled; }
int DebugDraw::lineCount() { return static_cast<int>(S().segments.size()); }
void DebugDraw::Clear() { S().segments.clear(); }

// Refills the same shared mesh on every call, so the reference returned shows the newest segments,
// not a snapshot.
const Mesh& DebugDraw::Build() {
  Mesh& m = *S().mesh;
  m.topology = Topology::Lines;
  m.vertices.clear();
  m.normals.clear();
  m.uv.clear();
  m.colors.clear();
  m.indices.clear();
  for (auto& s : S().segments) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back(s.a);
    m.vertices.push_back(s.b);
    m.colors.push_back(s.color);
    m.colors.push_back(s.color);
    m.indices.push_back(base);
    m.indices.push_back(base + 1);
  }
  // Lines need no normals or texture coordinates, but these arrays are kept as long as the
  // vertices.
  m.normals.assign(m.vertices.size(), Vector3(0, 1, 0));
  m.uv.assign(m.vertices.size(), Vector2(0));
  m.MarkChanged();
  return m;
}

// The time passed must be on the clock Line uses, unscaled time: a line made at 10 for 0.5 seconds
// goes once now reaches 10.5.
void DebugDraw::EndFrame(double now) {
  // Called right after the frame drew them: every line here has been shown once.
  std::erase_if(S().segments, [now](const Segment& s) { return s.until <= now; });
}

}  // namespace engine::render
