#include "engine/reflect/Codec.h"

#include "engine/object/World.h"

#include <cstdio>

namespace engine::reflect {
namespace {
TemplateLookup& Lookup() {
  static TemplateLookup l;
  return l;
}
}  // namespace

void ReadContext::Fail(const std::string& what) const {
  std::string msg = file.empty() ? std::string("data") : file;
  if (!objectPath.empty()) msg += ": object \"" + objectPath + "\"";
  if (!field.empty()) msg += ": field \"" + field + "\"";
  msg += ": " + what;
  throw DataError(msg);
}

void SetTemplateLookup(TemplateLookup lookup) { Lookup() = std::move(lookup); }

SceneObject* LookupTemplate(const std::string& name) { return Lookup() ? Lookup()(name) : nullptr; }

SceneObject* FindObjectById(int id) { return World::Get().FindById(id); }

SceneObject* ResolveObject(const Json& v, const ReadContext& ctx) {
  if (v.is_null()) return nullptr;
  if (!v.is_object()) ctx.Fail("expected a reference such as {\"$object\": \"path\"}");
  if (auto it = v.find("$id"); it != v.end()) {
    const int id = it->get<int>();
    if (ctx.remap)
      if (auto r = ctx.remap->find(id); r != ctx.remap->end()) return r->second;
    return FindObjectById(id);
  }
  if (auto it = v.find("$template"); it != v.end()) {
    if (!it->is_string()) ctx.Fail("\"$template\" needs a template name");
    SceneObject* t = LookupTemplate(it->get<std::string>());
    if (!t) ctx.Fail("missing template \"" + it->get<std::string>() + "\"");
    return t;
  }
  if (auto it = v.find("$object"); it != v.end()) {
    if (!it->is_string()) ctx.Fail("\"$object\" needs a path");
    const std::string path = it->get<std::string>();
    if (ctx.root) {
      if (path.empty() || path == ".") return ctx.root;
      if (Transform* t = ctx.root->transform()->Find(path)) return t->gameObject();
      // A path may also start with the root's own name.
      const std::string prefix = ctx.root->name + "/";
      if (path == ctx.root->name) return ctx.root;
      if (path.rfind(prefix, 0) == 0)
        if (Transform* t = ctx.root->transform()->Find(path.substr(prefix.size()))) return t->gameObject();
    }
    if (SceneObject* o = World::Get().FindAny(path)) return o;
    ctx.Fail("no object at \"" + path + "\"");
  }
  ctx.Fail("expected \"$object\", \"$template\" or \"$component\"");
}

Json WriteObjectRef(const SceneObject* o, const WriteContext& w) {
  if (!o) return nullptr;
  if (w.forClone) return Json{{"$id", o->GetInstanceID()}};
  if (o->isTemplate() && !o->transform()->parent()) return Json{{"$template", o->name}};
  return Json{{"$object", o->transform()->Path()}};
}

void Codec<Ref<SceneObject>>::Read(const Json& j, Ref<SceneObject>& v, ReadContext& c) {
  if (j.is_null()) {
    v.Reset();
    return;
  }
  ReadContext copy = c;
  copy.deferred = nullptr;
  // Templates resolve at once (and report a missing one where it is named).
  if (j.is_object() && j.contains("$template")) {
    v.Reset(ResolveObject(j, copy));
    return;
  }
  c.Defer([&v, j, copy] { v.Reset(ResolveObject(j, copy)); });
}

namespace detail {
void ReadFloats(const Json& j, float* out, int n, ReadContext& c, const char* what) {
  static const char* keys[] = {"x", "y", "z", "w"};
  if (j.is_array()) {
    if (static_cast<int>(j.size()) != n) c.Fail(std::string("expected ") + what);
    for (int i = 0; i < n; ++i) {
      if (!j[i].is_number()) c.Fail(std::string("expected ") + what);
      out[i] = j[i].get<float>();
    }
    return;
  }
  if (j.is_object()) {
    for (int i = 0; i < n; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end() || !it->is_number()) c.Fail(std::string("expected ") + what);
      out[i] = it->get<float>();
    }
    return;
  }
  c.Fail(std::string("expected ") + what);
}
}  // namespace detail

void Codec<Quaternion>::Read(const Json& j, Quaternion& v, ReadContext& c) {
  if (j.is_array() && j.size() == 4) {
    float f[4];
    detail::ReadFloats(j, f, 4, c, "[x, y, z, w]");
    v = glm::normalize(Quaternion(f[3], f[0], f[1], f[2]));
    return;
  }
  Vector3 e;
  detail::ReadFloats(j, &e.x, 3, c, "Euler degrees [x, y, z]");
  v = math::Euler(e);
}

Json Codec<Quaternion>::Write(const Quaternion& v, const WriteContext&) {
  const Vector3 e = math::EulerAngles(v);
  return Json::array({e.x, e.y, e.z});
}

void Codec<Color>::Read(const Json& j, Color& v, ReadContext& c) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!ok) c.Fail("expected a colour such as \"#RRGGBB\"");
    v = Color(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
    return;
  }
  if (j.is_array() && j.size() == 3) {
    detail::ReadFloats(j, &v.r, 3, c, "[r, g, b]");
    v.a = 1;
    return;
  }
  if (j.is_object() && !j.contains("a")) {
    float f[3];
    static const char* keys[] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end() || !it->is_number()) c.Fail("expected [r, g, b, a]");
      f[i] = it->get<float>();
    }
    v = Color(f[0], f[1], f[2], 1);
    return;
  }
  if (j.is_object()) {
    Json arr = Json::array({j.value("r", 0.0), j.value("g", 0.0), j.value("b", 0.0), j.value("a", 1.0)});
    detail::ReadFloats(arr, &v.r, 4, c, "[r, g, b, a]");
    return;
  }
  detail::ReadFloats(j, &v.r, 4, c, "[r, g, b, a]");
}

Json Codec<Color>::Write(const Color& v, const WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }

void Codec<AssetRef>::Read(const Json& j, AssetRef& v, ReadContext& c) {
  if (j.is_null()) {
    v.path.clear();
    return;
  }
  if (j.is_string()) {
    v.path = j.get<std::string>();
    return;
  }
  if (j.is_object() && j.contains("$asset") && j["$asset"].is_string()) {
    v.path = j["$asset"].get<std::string>();
    return;
  }
  c.Fail("expected {\"$asset\": \"path\"}");
}

Json Codec<AssetRef>::Write(const AssetRef& v, const WriteContext&) {
  if (v.path.empty()) return nullptr;
  return Json{{"$asset", v.path}};
}

}  // namespace engine::reflect
