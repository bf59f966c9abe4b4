/*
 * Ties an object's mesh to the renderer: the filter beside it is looked up on demand, and its mesh
 * gives both the bounds for culling and the items to draw.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Codecs.h"

namespace engine {

ENGINE_REFLECT(MeshFilter, engine::Component) { t.Field("mesh", &MeshFilter::mesh); }
ENGINE_REFLECT(MeshRenderer, engine::Renderer) {}

MeshFilter* MeshRenderer::filter() const {
  // While no filter is found nothing is cached, so a MeshFilter added later is still picked up.
  MeshFilter* f = filter_.Get();
  if (!f) {
    f = GetComponent<MeshFilter>();
    if (f) filter_.Reset(f);
  }
  return f;
}

const render::Mesh* MeshRenderer::mesh() const {
  auto* f = filter();
  return f ? f->mesh.get() : nullptr;
}

render::BoundsKey MeshRenderer::boundsKey() const {
  const render::Mesh* m = mesh();
  // Moving the object, swapping its mesh or editing the mesh each alters this key.
  return {transform()->ChangeStamp(), m, m ? m->version() : 0};
}

render::Bounds MeshRenderer::bounds() const {
  const render::Mesh* m = mesh();
  const Matrix4x4 model = transform()->localToWorldMatrix();
  if (!m) return {Vector3(model[3]), Vector3(0)};
  return m->bounds().Transformed(model);
}

void MeshRenderer::Collect(const Camera& camera, render::DrawList& out) {
  AddMeshItems(camera, mesh(), transform()->localToWorldMatrix(), out);
}

SceneObject* CreatePrimitive(render::PrimitiveType type, const Color& color, Transform* parent) {
  static const char* names[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
  // The names are indexed by the enum value, so their order must match PrimitiveType.
  SceneObject* o = World::Get().CreateObject(names[static_cast<int>(type)], parent);
  o->AddComponent<MeshFilter>()->mesh = render::Mesh::Primitive(type);
  auto* r = o->AddComponent<MeshRenderer>();
  auto m = render::Material::Create("Standard");
  m->SetColor(color);
  r->SetMaterials({m});
  return o;
}

}  // namespace engine
