/*
 * Walks the world into one Json value: DumpWorld takes the scenes in turn and DumpObject goes down
 * from each root. The objects of all scenes land in one flat list, a parent before its children,
 * so the hierarchy can be read only from the paths.
 */
#include "engine/scene/Dump.h"

#include "engine/object/Layers.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace engine::scene {
namespace {
void DumpObject(const SceneObject* o, Json& out) {
  Json j = Json::object();
  j["path"] = o->transform()->Path();
  j["active"] = o->activeSelf();
  j["activeInHierarchy"] = o->activeInHierarchy();
  j["tag"] = o->tag();
  const std::string& layer = Layers::LayerToName(o->layer());
  // A layer without a name is written as its number, so readers must accept a text or a number
  // here.
  j["layer"] = layer.empty() ? Json(o->layer()) : Json(layer);
  const Vector3 p = o->transform()->position();
  const Vector3 r = o->transform()->eulerAngles();
  j["position"] = Json::array({p.x, p.y, p.z});
  j["rotation"] = Json::array({r.x, r.y, r.z});
  Json comps = Json::array();
  reflect::WriteContext w;
  for (auto& c : o->components()) {
    const reflect::TypeInfo* info = reflect::Registry::Of(c.get());
    // A component whose type is not registered is left out of the list.
    if (!info) continue;
    comps.push_back(Json{{"type", info->name}, {"enabled", c->enabled()}, {"fields", reflect::Registry::WriteFields(c.get(), w)}});
  }
  j["components"] = std::move(comps);
  out.push_back(std::move(j));
  for (const Transform* child : o->transform()->children()) DumpObject(child->gameObject(), out);
}
}  // namespace

Json DumpWorld() {
  Json d = Json::object();
  d["frame"] = Time::frameCount();
  d["time"] = Time::time();
  Json scenes = Json::array();
  Json objects = Json::array();
  for (Scene* s : World::Get().scenes()) {
    // An empty persistent scene is left out; any other empty scene is still listed by name.
    if (s->roots.empty() && s == World::Get().persistentScene()) continue;
    scenes.push_back(s->name);
    for (const SceneObject* r : s->roots)
      if (r && !r->detached()) DumpObject(r, objects);
  }
  d["scenes"] = std::move(scenes);
  d["objects"] = std::move(objects);
  return d;
}

}  // namespace engine::scene
