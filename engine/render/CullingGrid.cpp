/*
 * Tracks renderers in a dense array and files each entry's index under a square cell or in the
 * loose list. Renderers, entries and lists refer to each other by index, so every swap-with-last
 * removal must also correct the index held for the element that moved. A heard move is only
 * queued; Refresh applies it, so queries made before that still use the old bounds. Cell boxes may
 * be larger than their members need, but must not be smaller, or a query would skip visible
 * renderers.
 */
#include "engine/render/CullingGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Renderer.h"

namespace engine::render {

CullingGrid& CullingGrid::Get() {
  static CullingGrid g;
  return g;
}

Bounds CullingGrid::BoundsOf(Renderer* r) { return r->bounds(); }

bool CullingGrid::OnLayers(const Renderer* r, std::uint32_t layerMask) {
  return Layers::InMask(r->gameObject()->layer(), layerMask);
}

int CullingGrid::occupiedCellCount() const {
  return static_cast<int>(
      std::count_if(cells_.begin(), cells_.end(), [](const Cell& c) { return !c.members.empty(); }));
}

// A renderer already tracked is left as it is. Whether it follows its transform is asked once,
// here, and decides its list and its watch until it is removed.
void CullingGrid::Add(Renderer* r) {
  if (r->cullEntry_ >= 0) return;
  Entry e;
  e.renderer = r;
  e.followsTransform = r->boundsFollowTransform();
  if (e.followsTransform)
    e.key = r->boundsKey();
  else
    selfChanging_.push_back(r);
  e.bounds = r->bounds();
  r->cullEntry_ = static_cast<int>(entries_.size());
  entries_.push_back(e);
  // A renderer is queued at most once, so room for as many as there are entries is enough for
  // Moved.
  if (moved_.capacity() < entries_.size()) moved_.reserve(entries_.capacity());
  Place(r->cullEntry_);
  if (e.followsTransform) {
    r->transform()->AddWatch(r->moveWatch_);
    // Checked again at the next refresh: code often gives the mesh after the
    // renderer was switched on.
    Moved(r);
  }
}

void CullingGrid::Remove(Renderer* r) {
  const int i = r->cullEntry_;
  if (i < 0) return;
  if (Transform* t = r->moveWatch_.watched()) t->RemoveWatch(r->moveWatch_);
  if (const int k = r->cullMoved_; k >= 0) {
    // Many may leave at once (a scene unloaded before its first frame).
    Renderer* last = moved_.back();
    // If r is itself the last one, this swap writes k back into r, which is why cullMoved_ is set
    // to -1 only afterwards.
    moved_[k] = last;
    last->cullMoved_ = k;
    moved_.pop_back();
    r->cullMoved_ = -1;
  }
  // Must come before the entry is overwritten below, as it reads the entry's cell and slot.
  Unplace(i);
  if (!entries_[i].followsTransform) std::erase(selfChanging_, r);
  const int last = static_cast<int>(entries_.size()) - 1;
  if (i != last) {
    // The last entry takes the freed index; whoever lists it learns the new one.
    entries_[i] = entries_[last];
    Entry& moved = entries_[i];
    moved.renderer->cullEntry_ = i;
    if (moved.cell >= 0)
      cells_[moved.cell].members[moved.slot] = i;
    else
      loose_[moved.slot] = i;
  }
  entries_.pop_back();
  r->cullEntry_ = -1;
}

// cullMoved_ is both the place in the queue and the mark of being queued, so repeated moves in a
// frame cost one refit.
void CullingGrid::Moved(Renderer* r) {
  if (r->cullEntry_ < 0 || r->cullMoved_ >= 0) return;
  r->cullMoved_ = static_cast<int>(moved_.size());
  moved_.push_back(r);
}

// Extents are half sizes, so a box up to 64 across still goes into a cell, the one that holds its
// centre.
void CullingGrid::Place(int i) {
  Entry& e = entries_[i];
  const Bounds& b = e.bounds;
  const bool finite = std::isfinite(b.center.x) && std::isfinite(b.center.z) && std::isfinite(b.extents.x) &&
                      std::isfinite(b.extents.z) && std::abs(b.center.x) < 1e9f && std::abs(b.center.z) < 1e9f;
  // A box wider than a cell would stretch its cell's box over its neighbours.
  if (!e.followsTransform || !finite || std::max(b.extents.x, b.extents.z) > CellSize) {
    e.cell = -1;
    e.slot = static_cast<int>(loose_.size());
    loose_.push_back(i);
    return;
  }
  // Floor rather than a cast alone: x = -5 belongs to cell -1, while truncation would put it in
  // cell 0 along with x = 5.
  const auto cx = static_cast<std::int64_t>(std::floor(b.center.x / CellSize));
  const auto cz = static_cast<std::int64_t>(std::floor(b.center.z / CellSize));
  // Packs both cell numbers into one key. The mask keeps the sign bits of a negative cz out of the
  // upper half: cx = 1, cz = -1 gives 0x1FFFFFFFF. The 1e9 limit above keeps both numbers within
  // 32 bits.
  const std::int64_t coord = (cx << 32) ^ (cz & 0xFFFFFFFF);
  auto [it, added] = cellByCoord_.try_emplace(coord, static_cast<int>(cells_.size()));
  if (added) {
    // Cells are not erased when they empty, so the indices in cellByCoord_ and in the entries stay
    // valid.
    cells_.emplace_back();
    cells_.back().coord = coord;
  }
  Cell& c = cells_[it->second];
  // An emptied cell still has its old box, so the first member replaces it. A dirty cell is left
  // alone, as FitCell will rebuild it from all its members.
  if (c.members.empty()) {
    c.bounds = b;
    c.dirty = false;
  } else if (!c.dirty) {
    c.bounds.Encapsulate(b);
  }
  e.cell = it->second;
  e.slot = static_cast<int>(c.members.size());
  c.members.push_back(i);
}

void CullingGrid::Unplace(int i) {
  Entry& e = entries_[i];
  std::vector<int>& list = e.cell >= 0 ? cells_[e.cell].members : loose_;
  const int last = list.back();
  list[e.slot] = last;
  if (last != i) entries_[last].slot = e.slot;
  list.pop_back();
  // The box of the cell may now be larger than its members: refit when next seen.
  if (e.cell >= 0) cells_[e.cell].dirty = true;
  e.cell = -1;
  e.slot = -1;
}

void CullingGrid::FitCell(Cell& c) {
  c.dirty = false;
  if (c.members.empty()) return;
  c.bounds = entries_[c.members[0]].bounds;
  for (int e : c.members) c.bounds.Encapsulate(entries_[e].bounds);
}

void CullingGrid::Refresh() {
  counts_ = {};
  // By index: whatever a refit reads could in principle be heard as a move too.
  for (size_t k = 0; k < moved_.size(); ++k) {
    Renderer* r = moved_[k];
    // Cleared before the refit, so a move heard during it is queued again and reached by this same
    // loop.
    r->cullMoved_ = -1;
    ++counts_.moved;
    // Reading the pose here is also what lets the transform's next change be heard.
    Refit(r->cullEntry_);
  }
  moved_.clear();
  const size_t n = entries_.size();
  const size_t sweep = std::min<size_t>(n, SweepPerFrame);
  for (size_t k = 0; k < sweep; ++k) {
    // The cursor carries over between refreshes: with 1000 entries and 256 a frame, a full round
    // takes four. The >= also brings it back when removals have left it past the end.
    if (++sweep_ >= n) sweep_ = 0;
    if (!entries_[sweep_].followsTransform) continue;
    ++counts_.swept;
    Refit(static_cast<int>(sweep_));
  }
}

void CullingGrid::Refit(int i) {
  {
    Entry& e = entries_[i];
    const BoundsKey key = e.renderer->boundsKey();
    if (key == e.key) return;
    e.key = key;
    const Bounds old = e.bounds;
    e.bounds = e.renderer->bounds();
    // Within the same cell the box only has to grow, which keeps it valid if loose. Entries kept
    // apart, and those with a centre that is not a number, fail this test and are placed anew.
    if (e.cell >= 0 && std::floor(old.center.x / CellSize) == std::floor(e.bounds.center.x / CellSize) &&
        std::floor(old.center.z / CellSize) == std::floor(e.bounds.center.z / CellSize) &&
        std::max(e.bounds.extents.x, e.bounds.extents.z) <= CellSize) {
      Cell& c = cells_[e.cell];
      if (!c.dirty) c.bounds.Encapsulate(e.bounds);
      return;
    }
  }
  ++counts_.recelled;
  Unplace(i);
  Place(i);
}

// The flag keeps a renderer seen by several cameras from being listed twice.
void CullingGrid::MarkVisible(Renderer* r) {
  if (r->visible_) return;
  r->visible_ = true;
  visible_.push_back(r);
}

void CullingGrid::ClearVisible() {
  for (Renderer* r : visible_) r->visible_ = false;
  visible_.clear();
}

// ClearVisible writes through each listed pointer and Remove does not touch this list, so a
// renderer about to be destroyed has to be taken out here.
void CullingGrid::ForgetVisible(Renderer* r) {
  if (!r->visible_) return;
  r->visible_ = false;
  std::erase(visible_, r);
}

}  // namespace engine::render
