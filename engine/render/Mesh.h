#pragma once
// Meshes: vertex arrays and triangles (or line segments), the grey-box
// primitives and simple generated shapes. Kept on the CPU; the device uploads
// a mesh again whenever its version moves on.
#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/render/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

enum class Topology { Triangles, Lines };
enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name(std::move(name)) {}
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh();

  std::string name;
  // Triangles wind counter-clockwise seen from the front (the normal side).
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Color> colors;  // optional, one per vertex
  std::vector<std::uint32_t> indices;
  Topology topology = Topology::Triangles;

  // Call after editing the arrays: refreshes the bounds and the version.
  void MarkChanged();
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  std::uint64_t version() const { return version_; }
  int triangleCount() const { return topology == Topology::Triangles ? static_cast<int>(indices.size() / 3) : 0; }
  void Clear();

  // The shared primitive meshes (1 m across, centred on the origin; the plane is
  // 10 m by 10 m facing up, the quad 1 m facing -z like a sprite).
  static const MeshPtr& Primitive(PrimitiveType type);
  // A primitive by name ("Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"), or null.
  static MeshPtr PrimitiveByName(const std::string& name);
  static MeshPtr CreateBox(const Vector3& size);
  static MeshPtr CreateSphere(float radius, int segments = 24, int rings = 16);
  static MeshPtr CreateCapsule(float radius, float height, int segments = 24, int rings = 8);
  static MeshPtr CreateCylinder(float radius, float height, int segments = 24);
  static MeshPtr CreatePlane(float width, float depth, int subdivisions = 1);
  static MeshPtr CreateQuad(float width, float height);
  // A mesh from JSON: { "vertices": [[x,y,z]...], "triangles": [i...], "normals"?, "uv"?, "colors"? }.
  // Broken data is an error naming the file.
  static MeshPtr FromJson(const std::string& text, const std::string& file);

  // The device's upload state.
  struct GpuHandle {
    unsigned vao = 0, vbo = 0, ibo = 0;
    std::uint64_t uploadedVersion = 0;
    int indexCount = 0;
    bool dynamic = false;
  };
  GpuHandle& gpu() const { return gpu_; }

 private:
  Bounds bounds_;
  std::uint64_t version_ = 1;
  mutable GpuHandle gpu_;
};

}  // namespace engine::render
