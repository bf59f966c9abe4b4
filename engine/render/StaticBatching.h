#pragma once
// Static geometry drawn in batches. Whoever builds a part of the world (the
// city's builder, a sector at a time) hands its objects over once they are
// built: every mesh renderer under the root becomes a member of that sector,
// and the members of one sector drawn in one look (shader, texture and its
// placement: Material::Look) on one layer are merged into one mesh in world
// space, each member's colour baked into its vertices. A sector then costs one
// draw call a look, and a camera tests one box a batch (frustum, culling mask
// and the quality level's draw distance) instead of one a member.
//
// A batch is built again only when the sector changes: a member enabled,
// disabled, added, removed or destroyed, a member moved, or a member's mesh,
// materials (which ones, their colours and looks) or layer changed. Moves are
// heard from the transform; the rest is noticed by a rolling check of
// SweepPerFrame members a frame. The rebuild runs at the next render refresh,
// before the cameras, so no frame shows a batch out of date.
//
// Members stay ordinary renderers for everything else (bounds, material(),
// IsVisibleTo); isVisible() is their batch's. A member the batches cannot hold
// (no mesh, a line mesh, no material, or a material past the alpha-tested
// queue, which must sort by depth) draws alone as before, still in its sector.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/CullingGrid.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class MeshRenderer;
class Renderer;
class SceneObject;
}  // namespace engine

namespace engine::render {

class StaticBatching {
 public:
  static StaticBatching& Get();

  // Makes every mesh renderer under root (root included, inactive ones too) a
  // member of the sector; one already in another sector moves to this one.
  void Combine(SceneObject* root, int sector);
  void Add(MeshRenderer* renderer, int sector);
  // The renderer leaves its sector and draws alone again.
  void Remove(Renderer* renderer);
  // Every member of the sector draws alone again.
  void Release(int sector);
  // Lets every batch's mesh go (while the device that holds them is still
  // there); the sectors are built again at the next refresh.
  void DropBatches();
  // The sector of a member, or -1.
  static int SectorOf(const Renderer* renderer);

  // Builds the changed sectors and checks SweepPerFrame members; once a frame,
  // before the cameras.
  void Refresh();
  static constexpr int SweepPerFrame = 256;
  // A batch holds at most this many vertices; a larger sector look is split.
  static constexpr int MaxBatchVertices = 65536;

  // The members of a batch lie in it by culling-grid cell: a chunk is the
  // triangles of one cell, so that a camera draws only the chunks it sees (in
  // the batch's one call) and the draw distance passes over far ones.
  struct Chunk {
    Bounds bounds;
    IndexRange range;
  };
  struct Batch {
    MeshPtr mesh;
    MaterialPtr material;  // a copy of the first member's, in white: the colours are in the vertices
    int layer = 0;
    int queue = 0;
    int members = 0;
    std::vector<Chunk> chunks;
    bool visible = false;  // seen by some camera this frame
  };
  // Calls visit(batch, out) for every batch on the layers of layerMask within
  // reach whose bounds meet the frustum, after adding the index ranges of its
  // chunks in view to out's ranges (neighbours joined).
  template <class F>
  void Query(const Frustum& frustum, std::uint32_t layerMask, const CullingGrid::Reach& reach, DrawList& out,
             F&& visit) {
    for (auto& [id, s] : sectors_)
      for (Batch& b : s.batches) {
        if (!(layerMask & (1u << b.layer))) continue;
        const Bounds& box = b.mesh->bounds();
        if (!reach.Meets(box) || !TestPlanesAABB(frustum, box)) continue;
        const auto first = static_cast<int>(out.ranges.size());
        for (const Chunk& c : b.chunks) {
          if (!reach.Meets(c.bounds) || !TestPlanesAABB(frustum, c.bounds)) continue;
          IndexRange* last = static_cast<int>(out.ranges.size()) > first ? &out.ranges.back() : nullptr;
          if (last && last->firstIndex + last->indexCount == c.range.firstIndex) {
            last->indexCount += c.range.indexCount;
            last->lastVertex = std::max(last->lastVertex, c.range.lastVertex);
            last->firstVertex = std::min(last->firstVertex, c.range.firstVertex);
          } else {
            out.ranges.push_back(c.range);
          }
        }
        const int count = static_cast<int>(out.ranges.size()) - first;
        if (count > 0) visit(b, first, count);
      }
  }
  void ClearVisible();
  // A member's batch was seen this frame.
  bool MemberVisible(const Renderer* renderer) const;

  // What there is: batches, members, sectors; and how many sector builds ran
  // since the start (a steady frame runs none).
  int batchCount() const;
  int memberCount() const { return static_cast<int>(members_.size()); }
  int sectorCount() const { return static_cast<int>(sectors_.size()); }
  int batchedMemberCount() const;
  std::uint64_t buildCount() const { return builds_; }

  // Told by a member's renderer (its enable and disable hooks, its transform).
  void Enabled(Renderer* r);
  void Disabled(Renderer* r);
  void Moved(Renderer* r);

 private:
  enum class State { Off, Alone, Batched };
  struct Seen {
    const Material* material;
    Color color;
    Material::Look look;
    int queue;
  };
  struct Member {
    MeshRenderer* renderer = nullptr;
    int sector = 0;
    State state = State::Off;
    int batch = -1;  // its first batch in the sector
    // What the sector was built from, to notice a change.
    const Mesh* mesh = nullptr;
    std::uint64_t meshVersion = 0;
    int layer = 0;
    std::vector<Seen> seen;
  };
  struct Sector {
    std::vector<Batch> batches;
    bool dirty = false;
  };
  void Dirty(int sector);
  void Build(int sector, const std::vector<int>& members);
  void SetState(Member& m, State s);
  bool Changed(const Member& m) const;
  void Forget(int slot);

  std::vector<Member> members_;
  std::map<int, Sector> sectors_;
  std::vector<int> dirty_;
  size_t sweep_ = 0;
  std::uint64_t builds_ = 0;
};

}  // namespace engine::render
