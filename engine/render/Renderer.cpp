#include "engine/render/Renderer.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Codecs.h"
#include "engine/render/Mesh.h"
#include "engine/render/StaticBatching.h"

#include <algorithm>
#include <functional>

namespace engine {

ENGINE_REFLECT(Renderer, engine::Component) { t.Field("materials", &Renderer::sharedMaterials); }

Renderer::~Renderer() {
  if (staticSlot_ >= 0) render::StaticBatching::Get().Remove(this);
}

void Renderer::OnEnable() {
  // A member of a static batch is placed by its sector's next build.
  if (staticSlot_ >= 0) render::StaticBatching::Get().Enabled(this);
  else render::CullingGrid::Get().Add(this);
}

void Renderer::OnDisable() {
  if (staticSlot_ >= 0) {
    render::StaticBatching::Get().Disabled(this);
    return;
  }
  render::CullingGrid::Get().Remove(this);
  render::CullingGrid::Get().ForgetVisible(this);
}

bool Renderer::isVisible() const {
  return staticBatched_ ? render::StaticBatching::Get().MemberVisible(this) : visible_;
}

void Renderer::MoveWatch::OnTransformChanged(Transform&) {
  if (owner_->staticBatched_) render::StaticBatching::Get().Moved(owner_);
  else render::CullingGrid::Get().Moved(owner_);
}

const render::MaterialPtr& Renderer::sharedMaterial() const {
  static const render::MaterialPtr none;
  return sharedMaterials.empty() ? none : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(render::MaterialPtr m) {
  if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
  else sharedMaterials[0] = std::move(m);
}

const std::vector<render::MaterialPtr>& Renderer::materials() {
  for (auto& m : sharedMaterials) {
    if (!m) continue;
    if (std::find(ownMaterials_.begin(), ownMaterials_.end(), m.get()) != ownMaterials_.end()) continue;
    m = std::make_shared<render::Material>(*m);
    ownMaterials_.push_back(m.get());
  }
  return sharedMaterials;
}

render::Material* Renderer::material() {
  if (sharedMaterials.empty()) SetMaterials({render::Material::Create()});
  return materials()[0].get();
}

void Renderer::SetMaterials(std::vector<render::MaterialPtr> m) {
  sharedMaterials = std::move(m);
  ownMaterials_.clear();
  for (auto& x : sharedMaterials)
    if (x) ownMaterials_.push_back(x.get());
}

bool Renderer::IsVisibleTo(const Camera& camera) const {
  if (!isActiveAndEnabled() || !camera.SeesLayer(gameObject()->layer())) return false;
  return camera.IsVisible(bounds());
}

void Renderer::AddMeshItems(const Camera& camera, const render::Mesh* mesh, const Matrix4x4& model,
                            render::DrawList& out, const render::Material* only) {
  if (!mesh || mesh->vertices.empty()) return;
  const Vector3 center = Vector3(model * Vector4(mesh->bounds().center, 1));
  const float depth = glm::dot(center - camera.transform()->position(), camera.transform()->forward());
  static const render::MaterialPtr fallback = render::Material::Create("Standard");
  if (only || sharedMaterials.empty()) {
    const render::Material* mat = only ? only : fallback.get();
    out.items.push_back({mesh, mat, model, mat->renderQueue(), depth, doubleSided_});
    return;
  }
  for (auto& m : sharedMaterials) {
    const render::Material* mat = m ? m.get() : fallback.get();
    out.items.push_back({mesh, mat, model, mat->renderQueue(), depth, doubleSided_});
  }
}

}  // namespace engine

namespace engine::render {

void DrawList::Sort() {
  // Keys are sorted rather than the items (a pose each), with the collection
  // order breaking ties: as stable as a stable sort, without its temporary buffer.
  const auto n = static_cast<std::uint32_t>(items.size());
  order_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const DrawItem& it = items[i];
    // A NaN depth (a degenerate pose) would break the ordering std::sort relies on.
    const float d = it.viewDepth == it.viewDepth ? it.viewDepth : 0.0f;
    if (it.queue <= RenderQueue::AlphaTest && it.material)
      // One look and mesh together, then near first so depth tests reject
      // more. Static batches (each a mesh of its own) come first in a look,
      // near first among them: the large occluders before the small copies.
      order_[i] = {it.queue, it.material->look(), it.rangeCount > 0 ? nullptr : it.mesh, d, i};
    else
      order_[i] = {it.queue, {}, nullptr, -d, i};
  }
  const auto before = [](const SortKey& a, const SortKey& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (Material::Look::Less(a.look, b.look)) return true;
    if (Material::Look::Less(b.look, a.look)) return false;
    if (a.mesh != b.mesh) return std::less<const Mesh*>{}(a.mesh, b.mesh);
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.index < b.index;
  };
  // A camera that sees the same things as last frame mostly collects them in
  // drawing order already (a top-down map's icons all lie at one depth): then
  // nothing moves, and the items are not copied.
  if (std::is_sorted(order_.begin(), order_.end(), before)) return;
  std::sort(order_.begin(), order_.end(), before);
  sorted_.clear();
  for (const SortKey& k : order_) sorted_.push_back(items[k.index]);
  items.swap(sorted_);
}

}  // namespace engine::render
