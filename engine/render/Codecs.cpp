/*
 * Turns mesh, material and texture pointers into JSON and back. Writing for a clone gives a small
 * numeric id that reading resolves to the very same object in this process; other writes give a
 * name, an asset path or a short description. Meshes and textures loaded by path stay in
 * process-wide tables, so later reads of that path share one object, while materials leave loading
 * and lookup to Material. Lines after a Fail use the value it rejected, so they count on Fail not
 * returning.
 */
#include "engine/render/Codecs.h"

#include "engine/app/Application.h"
#include "engine/render/Image.h"

#include <unordered_map>

namespace engine::reflect {

namespace {
// The path tables own their assets, which keeps the raw pointers used as keys in meshPaths and
// texturePaths from being reused by another object. The id tables hold weak pointers, so having
// been cloned does not keep a mesh or texture alive.
struct Caches {
  std::unordered_map<std::string, render::MeshPtr> meshAssets;
  std::unordered_map<const render::Mesh*, std::string> meshPaths;
  std::unordered_map<int, std::weak_ptr<render::Mesh>> meshesById;
  std::unordered_map<const render::Mesh*, int> meshIds;
  int nextMeshId = 1;
  std::unordered_map<std::string, render::TexturePtr> textures;
  std::unordered_map<const render::Texture*, std::string> texturePaths;
  std::unordered_map<int, std::weak_ptr<render::Texture>> texturesById;
  std::unordered_map<const render::Texture*, int> textureIds;
  int nextTextureId = 1;
};
Caches& C() {
  static Caches c;
  return c;
}

std::string AssetPath(const Json& j, ReadContext& c) {
  if (!j.is_object() || !j.contains("$asset") || !j["$asset"].is_string()) c.Fail("expected {\"$asset\": path}");
  return j["$asset"].get<std::string>();
}
}  // namespace

void Codec<render::MeshPtr>::Read(const Json& j, render::MeshPtr& v, ReadContext& c) {
  if (j.is_null()) {
    v.reset();
  } else if (j.is_string()) {
    v = render::Mesh::PrimitiveByName(j.get<std::string>());
    if (!v) c.Fail("no primitive mesh named \"" + j.get<std::string>() + "\"");
  } else if (j.is_object() && j.contains("$meshId")) {
    auto it = C().meshesById.find(j["$meshId"].get<int>());
    // An unknown id and one whose mesh has since been freed both read as null, without failing.
    v = it == C().meshesById.end() ? nullptr : it->second.lock();
  } else {
    const std::string path = AssetPath(j, c);
    // Paths are compared as spelled, so two spellings of one file load two meshes.
    if (auto it = C().meshAssets.find(path); it != C().meshAssets.end()) {
      v = it->second;
      return;
    }
    auto text = app::Resources::LoadText(path);
    if (!text) c.Fail("mesh asset \"" + path + "\" is missing");
    try {
      v = render::Mesh::FromJson(*text, path);
    } catch (const DataError& e) {
      c.Fail(e.what());
    }
    // Stored only once the load has succeeded, so a failed path is tried again at the next read.
    C().meshAssets[path] = v;
    C().meshPaths[v.get()] = path;
  }
}

Json Codec<render::MeshPtr>::Write(const render::MeshPtr& v, const WriteContext& w) {
  if (!v) return nullptr;
  if (w.forClone) {
    // Copies share the mesh itself, generated ones included.
    auto [it, added] = C().meshIds.try_emplace(v.get(), C().nextMeshId);
    // The counter moves only when its number was taken: the first mesh gets 1, writing it again
    // still gives 1, and the next new mesh gets 2.
    if (added) ++C().nextMeshId;
    // Set on every write, not just for new ids: a mesh allocated at the address of a freed one
    // inherits its id, and this points the id at the living mesh.
    C().meshesById[it->second] = v;
    return Json{{"$meshId", it->second}};
  }
  // Compares the pointer as well as the name, so a generated mesh that happens to be called "Cube"
  // is not written as the primitive.
  if (render::Mesh::PrimitiveByName(v->name) == v) return v->name;
  if (auto it = C().meshPaths.find(v.get()); it != C().meshPaths.end()) return Json{{"$asset", it->second}};
  return Json{{"generated", v->name}, {"vertices", v->vertices.size()}};
}

void Codec<render::MaterialPtr>::Read(const Json& j, render::MaterialPtr& v, ReadContext& c) {
  if (j.is_null()) {
    v.reset();
  } else if (j.is_string()) {
    try {
      v = render::Material::Load(j.get<std::string>());
    } catch (const DataError& e) {
      c.Fail(e.what());
    }
  } else if (j.is_object() && j.contains("$materialId")) {
    v = render::Material::FindById(j["$materialId"].get<int>());
  } else if (j.is_object()) {
    try {
      v = render::Material::FromJson(j.dump(), c.file);
    } catch (const DataError& e) {
      c.Fail(e.what());
    }
  } else {
    c.Fail("expected a material name or object");
  }
}

// Outside a clone even a named material is written as an inline object, so reading it back goes
// through FromJson, not Load. An empty name or an empty float table is left out.
Json Codec<render::MaterialPtr>::Write(const render::MaterialPtr& v, const WriteContext& w) {
  if (!v) return nullptr;
  if (w.forClone) {
    render::Material::Remember(v);
    return Json{{"$materialId", v->id()}};
  }
  Json j = Json::object();
  j["shader"] = v->shader()->name();
  if (!v->name.empty()) j["name"] = v->name;
  const Color col = v->color();
  j["color"] = Json::array({col.r, col.g, col.b, col.a});
  if (!v->floats().empty()) {
    Json f = Json::object();
    for (auto& [k, x] : v->floats()) f[k] = x;
    j["floats"] = f;
  }
  return j;
}

void Codec<render::TexturePtr>::Read(const Json& j, render::TexturePtr& v, ReadContext& c) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (j.is_object() && j.contains("$textureId")) {
    auto it = C().texturesById.find(j["$textureId"].get<int>());
    v = it == C().texturesById.end() ? nullptr : it->second.lock();
    return;
  }
  const std::string path = AssetPath(j, c);
  if (auto it = C().textures.find(path); it != C().textures.end()) {
    v = it->second;
    return;
  }
  auto full = app::Resources::Resolve(path);
  if (!full) c.Fail("texture asset \"" + path + "\" is missing");
  std::string error;
  v = render::LoadPng(*full, &error);
  if (!v) c.Fail("texture asset \"" + path + "\" could not be read: " + error);
  C().textures[path] = v;
  C().texturePaths[v.get()] = path;
}

Json Codec<render::TexturePtr>::Write(const render::TexturePtr& v, const WriteContext& w) {
  if (!v) return nullptr;
  if (w.forClone) {
    auto [it, added] = C().textureIds.try_emplace(v.get(), C().nextTextureId);
    if (added) ++C().nextTextureId;
    C().texturesById[it->second] = v;
    return Json{{"$textureId", it->second}};
  }
  if (auto it = C().texturePaths.find(v.get()); it != C().texturePaths.end()) return Json{{"$asset", it->second}};
  // Reached by textures that did not come from a path; only the name and size are recorded, not
  // the pixels.
  return Json{{"generated", v->name()}, {"size", Json::array({v->width(), v->height()})}};
}

}  // namespace engine::reflect
