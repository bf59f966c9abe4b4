#include "engine/render/Renderer.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Codecs.h"
#include "engine/render/Mesh.h"

#include <algorithm>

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
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.queue <= RenderQueue::AlphaTest) {
      // Same material together, then near first so depth tests reject more.
      if (a.material != b.material) return a.material < b.material;
      return a.viewDepth < b.viewDepth;
    }
    return a.viewDepth > b.viewDepth;
  });
}

}  // namespace engine::render
