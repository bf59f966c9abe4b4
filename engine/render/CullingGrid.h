#pragma once
// Where the renderers are, so a camera tests the places it can see instead of
// every renderer in the world. Renderers whose bounds follow their transform
// (meshes) sit in square cells over x and z; a cell keeps the box around its
// members, so a cell out of view costs one box test however full it is. A
// renderer hears its transform move (its own write or a parent's) and is then
// refitted, so renderers standing still cost nothing a frame however many
// there are. Renderers whose bounds change by themselves (particles, trails,
// lines, sprites) and renderers larger than a cell are kept apart and tested
// one by one, as they are few.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/Geometry.h"

namespace engine {
class Renderer;
class Transform;
}  // namespace engine

namespace engine::render {

// What a renderer's world bounds depend on besides itself: its transform's
// change stamp, and the source of its shape (a mesh) with that source's version.
struct BoundsKey {
  std::uint64_t stamp = 0;
  const void* source = nullptr;
  std::uint64_t version = 0;
  bool operator==(const BoundsKey&) const = default;
};

// How far a camera draws: bounds within distance metres of eye.
struct DrawReach {
  Vector3 eye{0};
  float distance = 0;  // 0: no limit
  bool Meets(const Bounds& b) const {
    if (distance <= 0) return true;
    const Vector3 d = glm::max(glm::abs(eye - b.center) - b.extents, Vector3(0));
    return glm::dot(d, d) <= distance * distance;
  }
};

class CullingGrid {
 public:
  static constexpr float CellSize = 32;

  static CullingGrid& Get();

  void Add(Renderer* r);
  void Remove(Renderer* r);
  // Brings moved renderers up to date; once a frame, before the cameras. A
  // renderer whose transform was written is refitted at once; a mesh swapped
  // or edited on an object that stays put tells nobody (the filter's mesh is
  // a plain field), so it is noticed by a rolling check of SweepPerFrame
  // renderers a frame.
  void Refresh();
  static constexpr int SweepPerFrame = 256;
  // Told by a renderer's transform that it moved: refitted at the next refresh.
  void Moved(Renderer* r);

  // What the last refresh did: renderers heard to move, renderers the rolling
  // check read, and renderers that changed cell (or went in or out of the
  // ones kept apart).
  struct RefreshCounts {
    int moved = 0;
    int swept = 0;
    int recelled = 0;
  };
  const RefreshCounts& lastRefresh() const { return counts_; }

  // Calls visit(renderer, worldBounds) for every renderer whose bounds meet the
  // frustum. The bounds passed are the ones the test used.
  template <class F>
  void Query(const Frustum& frustum, F&& visit) {
    Visit<false>(frustum, 0, visit, Reach{});
  }
  // The same, for renderers on the layers of layerMask only (a camera's culling
  // mask): the others are passed over before their bounds are read or tested,
  // which is what a camera that sees few layers saves.
  template <class F>
  void Query(const Frustum& frustum, std::uint32_t layerMask, F&& visit) {
    Visit<true>(frustum, layerMask, visit, Reach{});
  }
  // The same, within reach metres of eye besides (a quality level's draw
  // distance): a cell wholly farther is passed over with its members.
  using Reach = DrawReach;
  template <class F>
  void Query(const Frustum& frustum, std::uint32_t layerMask, const Reach& reach, F&& visit) {
    if (reach.distance <= 0) return Visit<true>(frustum, layerMask, visit, reach);
    Visit<true, true>(frustum, layerMask, visit, reach);
  }

  // Renderers whose bounds change by themselves (particles, trails...), for the
  // per-frame advance.
  const std::vector<Renderer*>& selfChanging() const { return selfChanging_; }

  // Renderers seen by a camera this frame; each is marked once.
  void MarkVisible(Renderer* r);
  void ClearVisible();
  void ForgetVisible(Renderer* r);

  int trackedCount() const { return static_cast<int>(entries_.size()); }
  int occupiedCellCount() const;

 private:
  struct Entry {
    Renderer* renderer = nullptr;
    Bounds bounds;
    BoundsKey key;
    int cell = -1;  // -1: kept apart (loose_)
    int slot = -1;  // index in its cell's members or in loose_
    bool followsTransform = false;
  };
  struct Cell {
    std::int64_t coord = 0;
    Bounds bounds;
    bool dirty = false;
    std::vector<int> members;
  };
  template <bool Masked, bool Ranged = false, class F>
  void Visit(const Frustum& frustum, std::uint32_t layerMask, F& visit, const Reach& reach) {
    for (int e : loose_) {
      Entry& en = entries_[e];
      if (Masked && !OnLayers(en.renderer, layerMask)) continue;
      if (!en.followsTransform) en.bounds = BoundsOf(en.renderer);
      if (Ranged && !reach.Meets(en.bounds)) continue;
      if (TestPlanesAABB(frustum, en.bounds)) visit(en.renderer, en.bounds);
    }
    for (Cell& c : cells_) {
      if (c.members.empty()) continue;
      if (c.dirty) FitCell(c);
      if (Ranged && !reach.Meets(c.bounds)) continue;
      if (!TestPlanesAABB(frustum, c.bounds)) continue;
      for (int e : c.members) {
        Entry& en = entries_[e];
        if (Masked && !OnLayers(en.renderer, layerMask)) continue;
        if (Ranged && !reach.Meets(en.bounds)) continue;
        if (TestPlanesAABB(frustum, en.bounds)) visit(en.renderer, en.bounds);
      }
    }
  }
  static Bounds BoundsOf(Renderer* r);
  static bool OnLayers(const Renderer* r, std::uint32_t layerMask);
  void Place(int entry);
  void Unplace(int entry);
  void FitCell(Cell& c);
  void Refit(int entry);
  std::vector<Entry> entries_;
  // Renderers heard to move since the last refresh, each once. Kept as large
  // as the entries, so hearing a move never allocates.
  std::vector<Renderer*> moved_;
  size_t sweep_ = 0;
  RefreshCounts counts_;
  std::vector<Cell> cells_;
  std::unordered_map<std::int64_t, int> cellByCoord_;
  std::vector<int> loose_;
  std::vector<Renderer*> selfChanging_;
  std::vector<Renderer*> visible_;
};

}  // namespace engine::render
