/*
 * Keeps a fixed pool of spheres that Sphere hands out and Update counts down. A slot is empty
 * until its first use, then holds an object that is either showing or hidden and free. Awake
 * registers the component and makes the parent for the shapes, so it has to run before spheres are
 * drawn under that parent.
 */
#include "camera/Utils/DebugDraw.h"

#include <algorithm>

#include "camera/Utils/CameraInstance.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Game::Character::Utils {

DebugDraw* DebugDraw::Instance() {
  if (instance_) return instance_;
  // The result is not stored here; Awake sets instance_.
  return CameraInstance::CreateInstance<DebugDraw>("DebugDraw");
}

void DebugDraw::Awake() {
  instance_ = this;
  debugRoot_.Reset(engine::World::Get().CreateObject("Shapes", transform()));
  dbgObjects_ = {};
}

void DebugDraw::OnDestroy() {
  // An older component must not unregister a newer one that has replaced it.
  if (instance_ == this) instance_ = nullptr;
}

void DebugDraw::Update() {
  if (engine::SceneObject* root = debugRoot_.Get()) root->SetActive(Enabled);
  for (DbgObject& d : dbgObjects_) {
    engine::SceneObject* o = d.obj.Get();
    if (!o) continue;
    --d.timer;
    // A sphere drawn with time 3 counts 2, 1, 0 and is hidden by the fourth update.
    if (d.timer < 0) o->SetActive(false);
  }
}

void DebugDraw::Sphere(const engine::Vector3& pos, float scale, const engine::Color& color, int time) {
  DbgObject* reuse = nullptr;
  DbgObject* empty = nullptr;
  for (DbgObject& d : dbgObjects_) {
    engine::SceneObject* o = d.obj.Get();
    if (!o) {
      // The search goes on past an empty slot, because a hidden sphere further along is preferred
      // to creating another object.
      empty = &d;
    } else if (!o->activeSelf()) {
      reuse = &d;
      break;
    }
  }
  if (!reuse && empty) {
    engine::SceneObject* o = engine::CreatePrimitive(engine::render::PrimitiveType::Sphere, color,
                                                     debugRoot_.Get() ? debugRoot_->transform() : transform());
    // Each sphere gets a material of its own, so recolouring one leaves the others as they are.
    auto material = engine::render::Material::Create("Unlit/Color");
    material->SetColor(color);
    o->GetComponent<engine::MeshRenderer>()->SetMaterials({material});
    o->transform()->SetPosition(pos);
    o->transform()->SetLocalScale(engine::Vector3(scale, scale, scale));
    empty->obj.Reset(o);
    empty->timer = time;
    return;
  }
  if (!reuse) {
    // Reached only when all slots hold active spheres. Sorting moves whole slots, so each timer
    // stays with its object, and the front one has the least time left.
    std::sort(dbgObjects_.begin(), dbgObjects_.end(),
              [](const DbgObject& a, const DbgObject& b) { return a.timer < b.timer; });
    reuse = &dbgObjects_.front();
  }
  engine::SceneObject* o = reuse->obj.Get();
  o->SetActive(true);
  o->transform()->SetPosition(pos);
  o->transform()->SetLocalScale(engine::Vector3(scale, scale, scale));
  reuse->timer = time;
  if (auto* r = o->GetComponent<engine::MeshRenderer>())
    if (engine::render::Material* m = r->material()) m->SetColor(color);
}

}  // namespace Game::Character::Utils

ENGINE_REFLECT_AS(Game::Character::Utils::DebugDraw, engine::Behaviour, "DebugDraw") {}
