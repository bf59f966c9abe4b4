/*
 * Keeps a record for each member renderer and merges their geometry sector by sector. A renderer's
 * staticSlot_ is its index in members_, and the two must change together. Adding, removing, the
 * renderer hooks and the sweep do not rebuild anything themselves: they mark a sector through
 * Dirty, and Refresh later hands it to Build with the indices of its members. SetState carries the
 * culling grid entry and the transform watch along when a member changes between off, alone and
 * batched.
 */
#include "engine/render/StaticBatching.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace engine::render {

StaticBatching& StaticBatching::Get() {
  static StaticBatching b;
  return b;
}

int StaticBatching::SectorOf(const Renderer* r) {
  return r && r->staticSlot_ >= 0 ? Get().members_[static_cast<size_t>(r->staticSlot_)].sector : -1;
}

void StaticBatching::Combine(SceneObject* root, int sector) {
  if (!root) return;
  std::vector<MeshRenderer*> found;
  root->GetComponentsInChildren<MeshRenderer>(found, true);
  for (MeshRenderer* r : found) Add(r, sector);
}

void StaticBatching::Add(MeshRenderer* r, int sector) {
  if (!r) return;
  if (r->staticSlot_ >= 0) {
    Member& m = members_[static_cast<size_t>(r->staticSlot_)];
    if (m.sector == sector) return;
    Dirty(m.sector);
    m.sector = sector;
    Dirty(sector);
    return;
  }
  // The state is written directly here: SetState would add a renderer to the grid that is already
  // in it.
  Member m;
  m.renderer = r;
  m.sector = sector;
  // An enabled renderer stays in the culling grid until its sector is built,
  // so that it never misses a frame.
  m.state = r->isActiveAndEnabled() && r->cullEntry_ >= 0 ? State::Alone : State::Off;
  r->staticLive_ = m.state == State::Alone;
  r->staticSlot_ = static_cast<int>(members_.size());
  members_.push_back(std::move(m));
  sectors_[sector];
  Dirty(sector);
}

// The order matters: SetState and Dirty still need the record, and Forget overwrites or pops it,
// so m must not be used after that. The live flag is read first because it decides whether the
// renderer goes back to the grid.
void StaticBatching::Remove(Renderer* r) {
  if (!r || r->staticSlot_ < 0) return;
  const int slot = r->staticSlot_;
  Member& m = members_[static_cast<size_t>(slot)];
  const bool live = r->staticLive_;
  SetState(m, State::Off);
  Dirty(m.sector);
  Forget(slot);
  r->staticLive_ = false;
  // Back to drawing alone, if it is on (a renderer being destroyed is not).
  if (live) CullingGrid::Get().Add(r);
}

// Runs from the back because Forget fills the freed slot with the last member, which this loop has
// then already looked at.
void StaticBatching::Release(int sector) {
  for (size_t i = members_.size(); i-- > 0;)
    if (members_[i].sector == sector) Remove(members_[i].renderer);
}

// Removes in constant time without keeping the order. Forgetting slot 2 of 5 moves member 4 into
// slot 2 and updates its renderer's staticSlot_, so slot numbers held elsewhere go stale.
void StaticBatching::Forget(int slot) {
  const auto last = static_cast<int>(members_.size()) - 1;
  members_[static_cast<size_t>(slot)].renderer->staticSlot_ = -1;
  if (slot != last) {
    members_[static_cast<size_t>(slot)] = std::move(members_.back());
    members_[static_cast<size_t>(slot)].renderer->staticSlot_ = slot;
  }
  members_.pop_back();
}

// Needs a member, as the slot is used unchecked. The state stays as it is until Build sees
// staticLive_ and chooses between alone and batched.
void StaticBatching::Enabled(Renderer* r) {
  r->staticLive_ = true;
  Dirty(members_[static_cast<size_t>(r->staticSlot_)].sector);
}

void StaticBatching::Disabled(Renderer* r) {
  Member& m = members_[static_cast<size_t>(r->staticSlot_)];
  r->staticLive_ = false;
  SetState(m, State::Off);
  Dirty(m.sector);
}

void StaticBatching::Moved(Renderer* r) {
  if (r->staticSlot_ >= 0) Dirty(members_[static_cast<size_t>(r->staticSlot_)].sector);
}

// The flag keeps a sector from being listed twice, however many members change before the next
// Refresh. An unknown sector is created here.
void StaticBatching::Dirty(int sector) {
  Sector& s = sectors_[sector];
  if (s.dirty) return;
  s.dirty = true;
  dirty_.push_back(sector);
}

// Undoes what the old state had set up before entering the new one, so a renderer is not left both
// in the grid and in a batch. Setting the same state again does nothing, which keeps the existing
// watch or grid entry.
void StaticBatching::SetState(Member& m, State s) {
  if (m.state == s) return;
  Renderer* r = m.renderer;
  auto& grid = CullingGrid::Get();
  if (m.state == State::Alone) {
    grid.Remove(r);
    grid.ForgetVisible(r);
  } else if (m.state == State::Batched) {
    if (Transform* t = r->moveWatch_.watched()) t->RemoveWatch(r->moveWatch_);
    r->staticBatched_ = false;
  }
  m.state = s;
  m.batch = -1;
  if (s == State::Alone) {
    grid.Add(r);
  } else if (s == State::Batched) {
    r->staticBatched_ = true;
    r->transform()->AddWatch(r->moveWatch_);
  }
}

namespace {
// What a member's materials are now, for its record.
template <class Out>
void Record(const Renderer& r, Out& out) {
  out.clear();
  for (const auto& m : r.sharedMaterials)
    if (m) out.push_back({m.get(), m->color(), m->look(), m->renderQueue()});
}

// The culling grid's cell of a point, as one number.
std::int64_t CellOf(const Vector3& p) {
  // Floor puts -0.5 in cell -1, not 0. The clamp keeps each cell number within 32 bits, so two
  // cells cannot share a result: cell -1, 3 gives -4294967293. A coordinate that is not finite
  // counts as 0.
  const float x = std::isfinite(p.x) ? std::clamp(p.x / CullingGrid::CellSize, -1e9f, 1e9f) : 0.0f;
  const float z = std::isfinite(p.z) ? std::clamp(p.z / CullingGrid::CellSize, -1e9f, 1e9f) : 0.0f;
  const auto cx = static_cast<std::int64_t>(std::floor(x)), cz = static_cast<std::int64_t>(std::floor(z));
  return cx * (std::int64_t{1} << 32) + cz;
}

// One unsuitable material is enough to make the whole renderer draw alone.
bool Batchable(const MeshRenderer& r) {
  const Mesh* mesh = r.mesh();
  if (!mesh || mesh->topology != Topology::Triangles || mesh->vertices.empty() || mesh->indices.empty()) return false;
  if (r.sharedMaterials.empty()) return false;
  for (const auto& m : r.sharedMaterials)
    if (!m || m->renderQueue() > RenderQueue::AlphaTest || m->shader()->postEffect()) return false;
  return true;
}
}  // namespace

// The recorded mesh and material pointers are only compared, not followed, so they may outlive
// what they pointed to. Null materials are skipped as in Record, which keeps k in step with seen.
bool StaticBatching::Changed(const Member& m) const {
  const MeshRenderer& r = *m.renderer;
  const Mesh* mesh = r.mesh();
  if (mesh != m.mesh || (mesh && mesh->version() != m.meshVersion) || r.gameObject()->layer() != m.layer) return true;
  size_t k = 0;
  for (const auto& mat : r.sharedMaterials) {
    if (!mat) continue;
    if (k >= m.seen.size()) return true;
    const Seen& s = m.seen[k++];
    if (s.material != mat.get() || !(s.color == mat->color()) || s.queue != mat->renderQueue() || !(s.look == mat->look()))
      return true;
  }
  return k != m.seen.size();
}

void StaticBatching::Refresh() {
  if (!dirty_.empty()) {
    // One pass over the members finds those of every sector to build.
    std::map<int, std::vector<int>> bySector;
    // Seeding an empty list makes Build run for a sector that has lost all its members, and Build
    // then erases it.
    for (int s : dirty_) bySector[s];
    for (size_t i = 0; i < members_.size(); ++i)
      if (auto it = bySector.find(members_[i].sector); it != bySector.end()) it->second.push_back(static_cast<int>(i));
    dirty_.clear();
    for (auto& [sector, list] : bySector) Build(sector, list);
  }
  const size_t n = members_.size();
  const size_t sweep = std::min<size_t>(n, SweepPerFrame);
  // Continues where the last frame stopped, so 1000 members take four frames to go round. A sector
  // marked here is built by the next Refresh.
  for (size_t k = 0; k < sweep; ++k) {
    if (++sweep_ >= n) sweep_ = 0;
    const Member& m = members_[sweep_];
    if (m.renderer->staticLive_ && Changed(m)) Dirty(m.sector);
  }
}

void StaticBatching::Build(int sectorId, const std::vector<int>& list) {
  ++builds_;
  Sector& sector = sectors_[sectorId];
  sector.dirty = false;
  sector.batches.clear();
  if (list.empty()) {
    sectors_.erase(sectorId);
    return;
  }
  // The members to merge, by layer, queue and look; the others draw alone.
  struct Piece {
    int member;
    const Material* material;
    std::int64_t cell = 0;
  };
  using Key = std::tuple<int, int, int>;  // layer, queue, index of the look in looks
  std::vector<Material::Look> looks;
  std::map<Key, std::vector<Piece>> groups;
  for (int i : list) {
    Member& m = members_[static_cast<size_t>(i)];
    MeshRenderer& r = *m.renderer;
    m.mesh = r.mesh();
    m.meshVersion = m.mesh ? m.mesh->version() : 0;
    m.layer = r.gameObject()->layer();
    Record(r, m.seen);
    // Reset by hand because SetState returns early for a member that was already batched, and its
    // old index refers to batches just cleared.
    m.batch = -1;
    if (!r.staticLive_) {
      SetState(m, State::Off);
      continue;
    }
    if (!Batchable(r)) {
      SetState(m, State::Alone);
      continue;
    }
    SetState(m, State::Batched);
    // Each material adds a piece of its own, so a renderer with two materials has its whole mesh
    // merged twice.
    for (const auto& mat : r.sharedMaterials) {
      const Material::Look look = mat->look();
      // The index in looks stands in for the look in the ordered map key.
      auto at = std::find(looks.begin(), looks.end(), look);
      if (at == looks.end()) at = looks.insert(looks.end(), look);
      groups[{m.layer, mat->renderQueue(), static_cast<int>(at - looks.begin())}].push_back({i, mat.get()});
    }
  }
  for (auto& [key, pieces] : groups) {
    // By culling cell, so that each cell's members make one chunk.
    for (Piece& p : pieces) {
      const Bounds b = members_[static_cast<size_t>(p.member)].renderer->bounds();
      p.cell = CellOf(b.center);
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.cell < b.cell; });
    Batch* batch = nullptr;
    Mesh* mesh = nullptr;
    Chunk* chunk = nullptr;
    std::int64_t chunkCell = 0;
    for (const Piece& p : pieces) {
      Member& m = members_[static_cast<size_t>(p.member)];
      const Mesh& src = *m.mesh;
      const size_t nv = src.vertices.size();
      // A batch with 60000 vertices does not take 8000 more; a new one starts. A single mesh over
      // the limit still gets a batch, alone. Both batch and chunk are taken afresh, since they
      // point into vectors that may have moved.
      if (!batch || (mesh->vertices.size() + nv > static_cast<size_t>(MaxBatchVertices) && !mesh->vertices.empty())) {
        if (mesh) mesh->MarkChanged();
        chunk = nullptr;
        Batch b;
        b.mesh = std::make_shared<Mesh>("Static Batch");
        b.material = std::make_shared<Material>(*p.material);
        b.material->name = "Static Batch";
        // White, because the tint is multiplied into the vertex colours below and would otherwise
        // count twice.
        b.material->SetColor(Color::White());
        b.layer = std::get<0>(key);
        b.queue = std::get<1>(key);
        sector.batches.push_back(std::move(b));
        batch = &sector.batches.back();
        mesh = batch->mesh.get();
      }
      if (m.batch < 0) m.batch = static_cast<int>(sector.batches.size()) - 1;
      ++batch->members;
      // Reading the pose is also what lets its next change be heard.
      const Matrix4x4& model = m.renderer->transform()->localToWorldMatrix();
      // The inverse transpose keeps normals perpendicular to their surface under uneven scale;
      // they are brought back to unit length below.
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
      const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
      const Color tint = p.material->color();
      const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
      if (!chunk || chunkCell != p.cell) {
        batch->chunks.push_back({});
        chunk = &batch->chunks.back();
        chunk->range.firstIndex = static_cast<std::uint32_t>(mesh->indices.size());
        chunk->range.firstVertex = base;
        // Starts at the piece's first vertex, so the box does not take in the world origin.
        // Batchable has already refused empty meshes.
        chunk->bounds = Bounds{Vector3(model * Vector4(src.vertices[0], 1)), Vector3(0)};
        chunkCell = p.cell;
      }
      for (size_t v = 0; v < nv; ++v) {
        mesh->vertices.push_back(Vector3(model * Vector4(src.vertices[v], 1)));
        chunk->bounds.Encapsulate(mesh->vertices.back());
        const Vector3 n = v < src.normals.size() ? normalMatrix * src.normals[v] : Vector3(0, 1, 0);
        const float len = glm::length(n);
        mesh->normals.push_back(len > 0 ? n / len : Vector3(0, 1, 0));
        mesh->uv.push_back(v < src.uv.size() ? src.uv[v] : Vector2(0));
        const Color c = v < src.colors.size() ? src.colors[v] : Color::White();
        mesh->colors.push_back(Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a));
      }
      // A mirrored pose turns the triangles over; they are wound back.
      for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
        mesh->indices.push_back(base + src.indices[t]);
        mesh->indices.push_back(base + src.indices[t + (mirrored ? 2 : 1)]);
        mesh->indices.push_back(base + src.indices[t + (mirrored ? 1 : 2)]);
      }
      // Counted from the chunk's start after each piece, so the range grows while pieces of the
      // same cell follow; lastVertex is inclusive.
      chunk->range.indexCount = static_cast<std::uint32_t>(mesh->indices.size()) - chunk->range.firstIndex;
      chunk->range.lastVertex = static_cast<std::uint32_t>(mesh->vertices.size()) - 1;
    }
    if (mesh) mesh->MarkChanged();
  }
}

// Members keep their batched state and old batch index until the rebuild; MemberVisible checks
// that index against the emptied list. Dirty finds each sector already present, so the map does
// not grow during the loop.
void StaticBatching::DropBatches() {
  for (auto& [id, s] : sectors_) {
    s.batches.clear();
    Dirty(id);
  }
}

void StaticBatching::ClearVisible() {
  for (auto& [id, s] : sectors_)
    for (Batch& b : s.batches) b.visible = false;
}

// Answers only for batched members; one that draws alone gives false here.
bool StaticBatching::MemberVisible(const Renderer* r) const {
  if (!r || r->staticSlot_ < 0) return false;
  const Member& m = members_[static_cast<size_t>(r->staticSlot_)];
  if (m.state != State::Batched || m.batch < 0) return false;
  auto it = sectors_.find(m.sector);
  return it != sectors_.end() && static_cast<size_t>(m.batch) < it->second.batches.size() &&
         it->second.batches[static_cast<size_t>(m.batch)].visible;
}

int StaticBatching::batchCount() const {
  int n = 0;
  for (const auto& [id, s] : sectors_) n += static_cast<int>(s.batches.size());
  return n;
}

int StaticBatching::batchedMemberCount() const {
  return static_cast<int>(
      std::count_if(members_.begin(), members_.end(), [](const Member& m) { return m.state == State::Batched; }));
}

}  // namespace engine::render
