#pragma once
// What one camera draws this frame: meshes with materials and poses. Built the
// same way headless and windowed; the device only reads it.
#include "engine/math/Types.h"
#include "engine/render/Geometry.h"

#include <cstdint>
#include <vector>

namespace engine::render {

class Mesh;
class Material;

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Matrix4x4 model{1};
  int queue = 0;
  float viewDepth = 0;  // distance along the camera's forward, for sorting
  bool doubleSided = false;
};

struct DrawList {
  std::vector<DrawItem> items;
  void Clear() { items.clear(); }
  // Opaque front to back, then transparent back to front; equal items keep
  // the order they were collected in.
  void Sort();

 private:
  // What the order is decided by, packed beside the item's index so that the
  // sort compares small keys in one array rather than reaching into the items.
  struct SortKey {
    int queue;
    const Material* material;  // null past the opaque queues, where only depth counts
    float depth;               // negated past the opaque queues: far first
    std::uint32_t index;
  };
  // Kept from frame to frame, so that sorting allocates nothing once they have grown.
  std::vector<SortKey> order_;
  std::vector<DrawItem> sorted_;
};

}  // namespace engine::render
