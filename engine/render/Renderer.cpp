#include "engine/render/Renderer.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Codecs.h"
#include "engine/render/Mesh.h"

#include <algorithm>
#include <functional>

namespace engine {

ENGINE_REFLECT(Renderer, engine::Component) { t.Field("materials", &Renderer::sharedMaterials); }

void Renderer::OnEnable() { render::CullingGrid::Get().Add(this); }

void Renderer::OnDisable() {
  render::CullingGrid::Get().Remove(this);
  render::CullingGrid::Get().ForgetVisible(this);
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
  // Indices are sorted rather than the items (a pose each), with the collection
  // order breaking ties: as stable as a stable sort, without its temporary buffer.
  const auto n = static_cast<std::uint32_t>(items.size());
  order_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) order_[i] = i;
  // A NaN depth (a degenerate pose) would break the ordering std::sort relies on.
  const auto depth = [](float d) { return d == d ? d : 0.0f; };
  std::sort(order_.begin(), order_.end(), [&](std::uint32_t ia, std::uint32_t ib) {
    const DrawItem& a = items[ia];
    const DrawItem& b = items[ib];
    if (a.queue != b.queue) return a.queue < b.queue;
    const float da = depth(a.viewDepth), db = depth(b.viewDepth);
    if (a.queue <= RenderQueue::AlphaTest) {
      // Same material together, then near first so depth tests reject more.
      if (a.material != b.material) return std::less<const Material*>{}(a.material, b.material);
      if (da != db) return da < db;
    } else if (da != db) {
      return da > db;
    }
    return ia < ib;
  });
  sorted_.clear();
  for (std::uint32_t i : order_) sorted_.push_back(items[i]);
  items.swap(sorted_);
}

}  // namespace engine::render
