/*
 * Builds batches of packed vertices and draw commands from quads, and runs the queue that hands
 * those batches to the renderer each frame. Each quad kept by a batch appends four vertices and
 * either lengthens the last command or opens a new one. A frame goes through BeginFrame, where
 * listeners submit batches and the queue is sorted, then the caller's drawing, then EndFrame,
 * which totals the counts and empties the queue. Entries hold raw batch pointers that EndFrame
 * still reads, so a batch must outlive that call.
 */
#include "engine/render/Draw2D.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

std::uint32_t PackColor(const Color& c) {
  auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  // Opaque red, (1, 0, 0, 1), packs to 0xFF0000FF. A channel of 0.5 gives 127.5, which rounds up
  // to 128.
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void QuadBatch::Clear() {
  vertices_.clear();
  commands_.clear();
  clips_.clear();
  // Goes together with the commands: their raw texture pointers rely on these references.
  keep_.clear();
  stencil_ = {};
}

bool QuadBatch::usesStencil() const {
  // A nonzero level counts even with Keep, because such quads are drawn against a mask's level.
  for (const auto& c : commands_)
    if (c.stencil.level != 0 || c.stencil.op != StencilOp::Keep) return true;
  return false;
}

// The stack stores rectangles already intersected, so the top alone is the effective clip and a
// pop restores the outer one. Pushing {150, 50, 100, 100} inside {0, 0, 200, 100} stores {150, 50,
// 50, 50}.
void QuadBatch::PushClip(const ScreenRect& r) { clips_.push_back(clips_.empty() ? r : clips_.back().Intersect(r)); }

void QuadBatch::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

// With no clip set this is a zero-sized rectangle, the same as a clip that hides everything;
// clipped() tells the two apart.
const ScreenRect& QuadBatch::currentClip() const {
  static const ScreenRect none{};
  return clips_.empty() ? none : clips_.back();
}

void QuadBatch::Add(const Quad& q, const TexturePtr& texture, const Material* material) {
  const TexturePtr& tex = texture ? texture : Texture::White();
  const bool clip = !clips_.empty();
  // A fully clipped-away quad costs nothing.
  if (clip && (clips_.back().width <= 0 || clips_.back().height <= 0)) return;
  const auto quadIndex = static_cast<std::uint32_t>(vertices_.size() / 4);
  for (int i = 0; i < 4; ++i) vertices_.push_back({q.position[i], q.uv[i], PackColor(q.color[i])});
  // Only the last command may grow: its quads are contiguous in the vertex array, and joining an
  // earlier one would change what is painted over what. Quads with textures A, A, B, A, all else
  // equal, give three commands with firstQuad 0, 2, 3.
  if (!commands_.empty()) {
    DrawCommand& last = commands_.back();
    if (last.texture == tex.get() && last.material == material && last.clipped == clip &&
        (!clip || last.clip == clips_.back()) && last.stencil == stencil_) {
      ++last.quadCount;
      return;
    }
  }
  if (std::find(keep_.begin(), keep_.end(), tex) == keep_.end()) keep_.push_back(tex);
  commands_.push_back({tex.get(), material, clip, clip ? clips_.back() : ScreenRect{}, stencil_, quadIndex, 1});
}

void QuadBatch::AddRect(const ScreenRect& rect, const Color& color, const TexturePtr& texture, const ScreenRect& uv,
                        float rotationDegrees, Vector2 pivot, const Material* material) {
  Quad q;
  const Vector2 corners[4] = {
      {rect.x, rect.y}, {rect.xMax(), rect.y}, {rect.xMax(), rect.yMax()}, {rect.x, rect.yMax()}};
  if (rotationDegrees != 0) {
    const Vector2 p{rect.x + pivot.x * rect.width, rect.y + pivot.y * rect.height};
    const float a = rotationDegrees * math::Deg2Rad, c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
      const Vector2 d = corners[i] - p;
      // Turns the offset from the pivot counter-clockwise with y up: at 90 degrees (1, 0) becomes
      // (0, 1).
      q.position[i] = p + Vector2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
  } else {
    for (int i = 0; i < 4; ++i) q.position[i] = corners[i];
  }
  q.uv[0] = {uv.x, uv.y};
  q.uv[1] = {uv.xMax(), uv.y};
  q.uv[2] = {uv.xMax(), uv.yMax()};
  q.uv[3] = {uv.x, uv.yMax()};
  for (auto& c : q.color) c = color;
  Add(q, texture, material);
}

namespace {
struct State {
  std::vector<std::pair<int, std::function<void()>>> listeners;
  // Ids start at 1, which leaves 0 free to mark a removed listener.
  int nextId = 1;
  int notifying = 0;  // listeners are being called: removals only mark their entry
  bool removedWhileNotifying = false;
  std::vector<std::pair<int, std::function<void()>>> added;  // while notifying
  std::vector<Draw2D::Entry> entries;
  std::uint64_t seq = 0;
  int lastDrawCalls = 0, lastQuads = 0;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

int Draw2D::AddPrepareListener(std::function<void()> listener) {
  // Never grow the list under a running listener.
  (S().notifying > 0 ? S().added : S().listeners).emplace_back(S().nextId, std::move(listener));
  return S().nextId++;
}

void Draw2D::RemovePrepareListener(int id) {
  auto& l = S().listeners;
  // A listener still waiting to join has not run yet, so it can be erased at once even during a
  // pass.
  std::erase_if(S().added, [id](auto& p) { return p.first == id; });
  if (S().notifying > 0) {
    // The callable stays alive until the pass ends (it may be the one running).
    for (auto& p : l)
      if (p.first == id) p.first = 0;
    S().removedWhileNotifying = true;
    return;
  }
  l.erase(std::remove_if(l.begin(), l.end(), [id](auto& p) { return p.first == id; }), l.end());
}

void Draw2D::Submit(const QuadBatch* batch, int sortOrder) {
  if (batch) S().entries.push_back({batch, sortOrder, false, Matrix4x4(1), S().seq++});
}

void Draw2D::SubmitWorld(const QuadBatch* batch, const Matrix4x4& localToWorld, int sortOrder) {
  if (batch) S().entries.push_back({batch, sortOrder, true, localToWorld, S().seq++});
}

const std::vector<Draw2D::Entry>& Draw2D::BeginFrame() {
  // Every frame, so nothing is copied: a listener that removes itself (or another)
  // only blanks its entry, and ones added meanwhile wait for the next frame.
  auto& l = S().listeners;
  // A counter rather than a flag, so a nested call leaves the clean-up to the outermost pass.
  ++S().notifying;
  const size_t n = l.size();
  for (size_t i = 0; i < n; ++i)
    if (l[i].first != 0) l[i].second();
  if (--S().notifying == 0 && S().removedWhileNotifying) {
    S().removedWhileNotifying = false;
    l.erase(std::remove_if(l.begin(), l.end(), [](auto& p) { return p.first == 0; }), l.end());
  }
  if (S().notifying == 0 && !S().added.empty()) {
    for (auto& p : S().added) l.push_back(std::move(p));
    S().added.clear();
  }
  auto& e = S().entries;
  // The sequence number makes the order total, so a plain sort keeps submission order
  // without the buffer a stable sort would take.
  std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
    // World order 5, screen order 0 and screen order -1 sort as world 5, screen -1, screen 0.
    if (a.world != b.world) return a.world;  // world canvases go first, under the screen ones
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.seq < b.seq;
  });
  return e;
}

void Draw2D::EndFrame() {
  int calls = 0, quads = 0;
  for (auto& e : S().entries) {
    calls += e.batch->drawCallCount();
    quads += e.batch->quadCount();
  }
  S().lastDrawCalls = calls;
  S().lastQuads = quads;
  S().entries.clear();
}

int Draw2D::lastFrameDrawCalls() { return S().lastDrawCalls; }
int Draw2D::lastFrameQuads() { return S().lastQuads; }

}  // namespace engine::render
