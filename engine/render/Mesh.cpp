/*
 * Builds triangle meshes in plain arrays, either as primitives or from JSON, and keeps their
 * bounds and version in step with them. The primitives are put together by helpers that append to
 * a mesh and offset their indices by the vertices already there, so several pieces can share one
 * mesh. Code that edits the arrays has to finish with MarkChanged, as the builders here do;
 * otherwise the bounds and version still describe the old shape.
 */
#include "engine/render/Mesh.h"

#include "engine/reflect/Codec.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Numbers.h"
#include "engine/reflect/Json.h"
#include "engine/render/Device.h"
#include "engine/render/gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine::render {

Mesh::~Mesh() {
  // A mesh with no GPU objects makes no graphics call here, so it can be destroyed without a
  // device.
  if (gpu_.vao || gpu_.vbo || gpu_.ibo) gl::ReleaseMesh(gpu_);
}

// Call after changing the arrays. The version goes up even if the new contents are equal, so
// anyone holding an older number can tell that the mesh was touched.
void Mesh::MarkChanged() {
  RecalculateBounds();
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from a real vertex, not from zero: a mesh spanning x = 2 to 5 would otherwise get a box
  // reaching back to 0.
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const auto& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

// Sums the face normals at each vertex and normalizes at the end. The cross product is twice the
// triangle's area long, so larger faces weigh more: right triangles with legs 2 and 1 count double
// those with legs 1 and 1. Vertices are joined by index, not position, so split vertices keep a
// hard edge.
void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  if (topology == Topology::Triangles)
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
      if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
      const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  // Vertices that no triangle uses, or whose face normals cancel out, get +y in place of a NaN.
  // With another topology that is every vertex.
  for (auto& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : Vector3(0, 1, 0);
  // Positions did not change, so the bounds still hold and the version is all that moves.
  ++version_;
}

// The topology is kept; the bounds go back to their default.
void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uv.clear();
  colors.clear();
  indices.clear();
  MarkChanged();
}

namespace {

void AddFace(Mesh& m, const Vector3& center, const Vector3& u, const Vector3& v) {
  // Corners counter-clockwise seen from the side that u x v points to.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  // u and v are half edges, so the face is twice as long each way. They must be non-zero and not
  // parallel, or there is no normal to compute.
  const Vector3 n = glm::normalize(glm::cross(u, v));
  const Vector3 corners[4] = {center - u - v, center + u - v, center + u + v, center - u + v};
  const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    m.vertices.push_back(corners[i]);
    m.normals.push_back(n);
    m.uv.push_back(uvs[i]);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// A surface of revolution around y from a profile of (radius, height) points, bottom to top.
void Revolve(Mesh& m, const std::vector<Vector2>& profile, int segments) {
  // Adds no normals. The caller must supply one for each vertex made here before appending another
  // piece, or the arrays fall out of step.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  const int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s <= segments; ++s) {
      // The last column repeats the first at a full turn with u = 1; sharing one column would
      // squeeze the whole texture backwards into the last segment.
      const float a = 2 * math::Pi * s / segments;
      const Vector3 dir(std::sin(a), 0, std::cos(a));
      m.vertices.push_back(dir * profile[r].x + Vector3(0, profile[r].y, 0));
      m.uv.push_back({float(s) / segments, rows > 1 ? float(r) / (rows - 1) : 0});
    }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // With 4 segments a row has 5 vertices, so the first quad is a = 0, b = 1, c = 5, d = 6.
      const std::uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // Outward-facing with the angle running from +z toward +x.
      for (std::uint32_t i : {a, b, c, b, d, c}) m.indices.push_back(i);
    }
}

// Makes its own rim vertices instead of sharing the wall's, because the flat normal here differs
// and the edge should stay sharp.
void Disc(Mesh& m, float radius, float y, bool up, int segments) {
  const auto center = static_cast<std::uint32_t>(m.vertices.size());
  const Vector3 n(0, up ? 1 : -1, 0);
  m.vertices.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uv.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * math::Pi * s / segments;
    m.vertices.push_back({std::sin(a) * radius, y, std::cos(a) * radius});
    m.normals.push_back(n);
    m.uv.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) {
    const std::uint32_t a = center + 1 + s, b = a + 1;
    // The angle runs from +z toward +x, so centre, a, b faces up; facing down needs the last two
    // swapped.
    if (up) {
      for (std::uint32_t i : {center, a, b}) m.indices.push_back(i);
    } else {
      for (std::uint32_t i : {center, b, a}) m.indices.push_back(i);
    }
  }
}

void SmoothNormalsFromCenterLine(Mesh& m, size_t from, float halfSegment) {
  // Normals of a revolved surface point away from the axis segment it wraps.
  for (size_t i = from; i < m.vertices.size(); ++i) {
    const Vector3& p = m.vertices[i];
    // The nearest point on the segment. With halfSegment 0 it is the origin, which suits a sphere.
    // For a capsule with 0.5, the point (0.5, 0.5, 0) gets a level normal and (0, 1, 0) one
    // straight up.
    const Vector3 axis(0, std::clamp(p.y, -halfSegment, halfSegment), 0);
    const Vector3 d = p - axis;
    m.normals.push_back(glm::length(d) > 0 ? glm::normalize(d) : Vector3(0, p.y >= 0 ? 1 : -1, 0));
  }
}

}  // namespace

// Faces share no vertices, so each keeps its flat normal: 24 vertices and 36 indices. In each call
// u x v has to point out of the box, as it sets both the normal and the winding.
MeshPtr Mesh::CreateBox(const Vector3& size) {
  auto m = std::make_shared<Mesh>("Cube");
  const Vector3 h = size * 0.5f;
  AddFace(*m, {h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});   // +x
  AddFace(*m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});   // -x
  AddFace(*m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});   // +y
  AddFace(*m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});   // -y
  AddFace(*m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});    // +z
  AddFace(*m, {0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});  // -z
  m->MarkChanged();
  return m;
}

MeshPtr Mesh::CreateSphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>("Sphere");
  // Fewer than 3 segments or 2 rings would enclose no volume.
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  std::vector<Vector2> profile;
  for (int r = 0; r <= rings; ++r) {
    // Runs from the bottom pole to the top. The radius shrinks to about zero at both, so the first
    // and last rows each collapse to a point.
    const float a = -math::Pi / 2 + math::Pi * r / rings;
    profile.push_back({std::cos(a) * radius, std::sin(a) * radius});
  }
  Revolve(*m, profile, segments);
  SmoothNormalsFromCenterLine(*m, 0, 0);
  m->MarkChanged();
  return m;
}

MeshPtr Mesh::CreateCapsule(float radius, float height, int segments, int rings) {
  auto m = std::make_shared<Mesh>("Capsule");
  segments = std::max(3, segments);
  rings = std::max(1, rings);
  // Height includes both caps: radius 0.5 and height 2 leave a straight part from -0.5 to 0.5. A
  // height below twice the radius gives a plain sphere.
  const float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<Vector2> profile;
  for (int r = 0; r <= rings; ++r) {
    const float a = -math::Pi / 2 + (math::Pi / 2) * r / rings;
    profile.push_back({std::cos(a) * radius, std::sin(a) * radius - half});
  }
  // Starts at the equator again, now at +half. The strip between the two equator rows is the
  // straight wall.
  for (int r = 0; r <= rings; ++r) {
    const float a = (math::Pi / 2) * r / rings;
    profile.push_back({std::cos(a) * radius, std::sin(a) * radius + half});
  }
  Revolve(*m, profile, segments);
  SmoothNormalsFromCenterLine(*m, 0, half);
  m->MarkChanged();
  return m;
}

MeshPtr Mesh::CreateCylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>("Cylinder");
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  Revolve(*m, {{radius, -h}, {radius, h}}, segments);
  // Must run before the discs are added: so far all vertices belong to the wall and lack normals,
  // while Disc brings its own.
  for (const auto& v : m->vertices) m->normals.push_back(glm::normalize(Vector3(v.x, 0, v.z)));
  Disc(*m, radius, h, true, segments);
  Disc(*m, radius, -h, false, segments);
  m->MarkChanged();
  return m;
}

// Centred on the origin, with n by n squares: 2 subdivisions give 9 vertices and 24 indices.
MeshPtr Mesh::CreatePlane(float width, float depth, int subdivisions) {
  auto m = std::make_shared<Mesh>("Plane");
  const int n = std::max(1, subdivisions);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      m->vertices.push_back({(float(x) / n - 0.5f) * width, 0, (float(z) / n - 0.5f) * depth});
      m->normals.push_back({0, 1, 0});
      m->uv.push_back({float(x) / n, float(z) / n});
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const std::uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      // (+z) x (+x) is +y: the plane faces up.
      for (std::uint32_t i : {a, c, b, b, c, d}) m->indices.push_back(i);
    }
  m->MarkChanged();
  return m;
}

// u points along -x so that u x v faces -z, which leaves the texture mirrored until its x is
// flipped.
MeshPtr Mesh::CreateQuad(float width, float height) {
  auto m = std::make_shared<Mesh>("Quad");
  // Faces -z, toward a camera looking along +z at it.
  AddFace(*m, {0, 0, 0}, {-width * 0.5f, 0, 0}, {0, height * 0.5f, 0});
  // Texture reads left to right for that camera.
  for (auto& t : m->uv) t.x = 1 - t.x;
  m->MarkChanged();
  return m;
}

// Indexed by the enum's value, so the list must follow the order of PrimitiveType. All six are
// built on the first call and then shared: editing one changes it for every user.
const MeshPtr& Mesh::Primitive(PrimitiveType type) {
  static const MeshPtr meshes[] = {CreateBox({1, 1, 1}),      CreateSphere(0.5f),   CreateCapsule(0.5f, 2.0f),
                                   CreateCylinder(0.5f, 2.0f), CreatePlane(10, 10), CreateQuad(1, 1)};
  return meshes[static_cast<int>(type)];
}

MeshPtr Mesh::PrimitiveByName(const std::string& name) {
  // Same order as the list in Primitive, since the position becomes the enum value.
  static const char* names[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
  for (int i = 0; i < 6; ++i)
    if (name == names[i]) return Primitive(static_cast<PrimitiveType>(i));
  return nullptr;
}

MeshPtr Mesh::FromJson(const std::string& text, const std::string& file) {
  // Always throws; the return type is there so that "return fail(...)" compiles.
  auto fail = [&](const std::string& what) -> MeshPtr { throw reflect::DataError(file + ": " + what); };
  const Json j = reflect::ParseDataText(text, file);
  if (!j.is_object()) return fail("not a JSON object");
  auto m = std::make_shared<Mesh>(file);
  reflect::ReadContext c;
  c.file = file;
  // Numbers fit a float (1e39 is an error, not infinity).
  auto num = [&](const Json& v, const char* key) {
    c.field = key;
    return reflect::Number<float>(v, c);
  };
  auto vec3s = [&](const char* key, std::vector<Vector3>& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_array()) fail(std::string("'") + key + "' is not an array");
    for (auto& v : j[key]) {
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        fail(std::string("'") + key + "' holds an entry that is not [x, y, z]");
      out.push_back({num(v[0], key), num(v[1], key), num(v[2], key)});
    }
  };
  // Vertices come first because the triangle indices are checked against their count.
  vec3s("vertices", m->vertices);
  vec3s("normals", m->normals);
  // Catches a missing key as well as an empty array, since vec3s skips a key that is absent.
  if (m->vertices.empty()) return fail("no vertices");
  if (j.contains("uv")) {
    if (!j["uv"].is_array()) fail("'uv' is not an array");
    for (auto& v : j["uv"]) {
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail("'uv' holds an entry that is not [u, v]");
      m->uv.push_back({num(v[0], "uv"), num(v[1], "uv")});
    }
  }
  if (!j.contains("triangles") || !j["triangles"].is_array()) return fail("no 'triangles' array");
  for (auto& i : j["triangles"]) {
    // Checked as a signed 64-bit value before narrowing, as -1 would turn into a huge unsigned
    // index. With 4 vertices, 0 to 3 pass.
    if (!i.is_number_integer() || i.get<long long>() < 0 || i.get<long long>() >= static_cast<long long>(m->vertices.size()))
      fail("'triangles' holds an index outside the vertices");
    m->indices.push_back(i.get<std::uint32_t>());
  }
  if (m->indices.size() % 3 != 0) fail("'triangles' is not a multiple of three");
  // Normals and uv may be left out, but if given there must be one per vertex.
  if (!m->normals.empty() && m->normals.size() != m->vertices.size()) fail("'normals' and 'vertices' differ in count");
  if (!m->uv.empty() && m->uv.size() != m->vertices.size()) fail("'uv' and 'vertices' differ in count");
  // Needs the indices, so it has to wait until the triangles are read and checked.
  if (m->normals.empty()) m->RecalculateNormals();
  m->MarkChanged();
  return m;
}

}  // namespace engine::render
