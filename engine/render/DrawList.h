#pragma once
// What one camera draws this frame: meshes with materials and poses. Built the
// same way headless and windowed; the device only reads it.
#include "engine/math/Types.h"
#include "engine/render/Geometry.h"
#include "engine/render/Material.h"

#include <cstdint>
#include <vector>

namespace engine::render {

class Mesh;

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Matrix4x4 model{1};
  int queue = 0;
  float viewDepth = 0;  // distance along the camera's forward, for sorting
  bool doubleSided = false;
  // Part of the mesh only: rangeCount index ranges from firstRange on in the
  // list's ranges (a static batch's chunks in view). 0: the whole mesh.
  int firstRange = 0;
  int rangeCount = 0;
};

// A run of a mesh's triangles and the vertices they use.
struct IndexRange {
  std::uint32_t firstIndex = 0, indexCount = 0;
  std::uint32_t firstVertex = 0, lastVertex = 0;
};

struct DrawList {
  std::vector<DrawItem> items;
  std::vector<IndexRange> ranges;
  void Clear() {
    items.clear();
    ranges.clear();
  }
  // Opaque by look (shader and texture) and mesh, so copies of a mesh in
  // materials of one look lie side by side and draw instanced, each look and
  // mesh near first; then transparent back to front. Equal items keep the
  // order they were collected in.
  void Sort();

 private:
  // What the order is decided by, packed beside the item's index so that the
  // sort compares small keys in one array rather than reaching into the items.
  struct SortKey {
    int queue;
    Material::Look look;  // blank past the opaque queues, where only depth counts
    const Mesh* mesh;     // null there too
    float depth;          // negated past the opaque queues: far first
    std::uint32_t index;
  };
  // Kept from frame to frame, so that sorting allocates nothing once they have grown.
  std::vector<SortKey> order_;
  std::vector<DrawItem> sorted_;
};

}  // namespace engine::render
