/*
 * Reads and writes field values that need more than a plain conversion: object references,
 * range-checked numbers, rotations, colours and asset paths. ReadContext::Fail throws, so the code
 * after a failed check does not run. An object reference is read in two stages: its codec keeps
 * the JSON and a copy of the context, and ResolveObject turns them into an object, later if the
 * context defers. Template names also need the lookup given to SetTemplateLookup.
 */
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/object/World.h"
#include "engine/reflect/Numbers.h"

namespace engine::reflect {
namespace {
TemplateLookup& Lookup() {
  static TemplateLookup l;
  return l;
}
}  // namespace

// Empty parts are left out. With file "a.json", no object and field "Waves", the text is: a.json:
// field "Waves": expected a number.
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

// Takes exactly one of "$id", "$template" and "$object". A name or path that leads nowhere is an
// error, but for an unknown id the answer of FindObjectById is returned as it is, even null.
SceneObject* ResolveObject(const Json& v, const ReadContext& ctx) {
  if (v.is_null()) return nullptr;
  if (!v.is_object() || v.size() != 1)
    ctx.Fail("expected one reference such as {\"$object\": \"path\"} or {\"$template\": \"Name\"}");
  if (auto it = v.find("$id"); it != v.end()) {
    if (!it->is_number_integer()) ctx.Fail("\"$id\" needs an instance id");
    const int id = detail::WholeNumber<int>(*it, ctx);
    // While cloning, an id inside the copied tree leads to the copy; one outside it is not in the
    // map and keeps the original object.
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
    // The tree being built is searched before the world. For root "Tank", the path "Tank/Gun" is
    // tried first as it stands, then as "Gun" under the root.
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
  ctx.Fail("unknown reference \"" + v.begin().key() + "\" (expected \"$object\", \"$template\" or \"$component\")");
}

// Anything without "$component" comes back unchanged, so a plain object reference works too, and
// *typeName is written only when a type is given. The "object" value is passed on as it is;
// ResolveObject checks that it is a text.
Json ComponentTarget(const Json& j, const ReadContext& c, std::string* typeName) {
  if (!j.is_object() || !j.contains("$component")) return j;
  if (j.size() != 1) c.Fail("a \"$component\" reference has nothing beside it");
  const Json& cj = j["$component"];
  if (!cj.is_object() || !cj.contains("object")) c.Fail("\"$component\" needs an \"object\"");
  for (auto it = cj.begin(); it != cj.end(); ++it)
    if (it.key() != "object" && it.key() != "type")
      FailUnknownKey(c, it.key(), Keys({"object", "type"}), "\"$component\"");
  if (auto t = cj.find("type"); t != cj.end()) {
    if (!t->is_string()) c.Fail("\"$component\" needs a component type name");
    *typeName = t->get<std::string>();
  }
  return Json{{"$object", cj["object"]}};
}

// Only the top object of a template is written as "$template"; objects beneath it go by path. The
// clone form comes first because the remap table is keyed by instance id.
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
  // A deferred step runs after this call, when c.field may name something else, so it keeps its
  // own context and JSON. It also refers to v itself, so the field must not move or go away before
  // then.
  ReadContext copy = c;
  copy.deferred = nullptr;
  // Templates resolve at once (and report a missing one where it is named).
  if (j.is_object() && j.contains("$template")) {
    v.Reset(ResolveObject(j, copy));
    return;
  }
  c.Defer([&v, j, copy] { v.Reset(ResolveObject(j, copy)); });
}

void FailNotAbove(const Json& j, double bound, const ReadContext& c) {
  const bool whole = bound == std::trunc(bound) && std::fabs(bound) < 1e15;
  c.Fail("expected a number above " + (whole ? std::to_string(static_cast<long long>(bound)) : Json(bound).dump()) +
         ", not " + j.dump());
}

namespace detail {
double FiniteNumber(const Json& j, const ReadContext& c) {
  if (!j.is_number()) c.Fail("expected a number");
  const double d = j.get<double>();
  if (!std::isfinite(d)) c.Fail("expected a finite number, not " + j.dump());
  return d;
}

float FiniteFloat(const Json& j, const ReadContext& c) {
  const double d = FiniteNumber(j, c);
  // Compared as doubles before the cast: 1e39 is finite as a double but above the largest float,
  // about 3.4e38.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) FailDoesNotFit(j, c, "a float field");
  return static_cast<float>(d);
}

void FailDoesNotFit(const Json& j, const ReadContext& c, const char* what) {
  c.Fail("the number " + j.dump() + " does not fit " + what);
}

// Fills n floats in a row from out, so callers pass the first member of a vector or colour; n may
// be at most 4, the number of keys. Values before a bad one are already written when it fails.
void ReadFloats(const Json& j, float* out, int n, ReadContext& c, const char* what) {
  static const char* keys[] = {"x", "y", "z", "w"};
  if (j.is_array()) {
    if (static_cast<int>(j.size()) != n) c.Fail(std::string("expected ") + what);
    for (int i = 0; i < n; ++i) {
      if (!j[i].is_number()) c.Fail(std::string("expected ") + what);
      out[i] = FiniteFloat(j[i], c);
    }
    return;
  }
  if (j.is_object()) {
    if (static_cast<int>(j.size()) != n) c.Fail(std::string("expected ") + what);
    for (int i = 0; i < n; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end() || !it->is_number()) c.Fail(std::string("expected ") + what);
      out[i] = FiniteFloat(*it, c);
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
    // Data has w last, while the constructor takes it first: [0, 0, 0, 1] is no rotation.
    const Quaternion q(f[3], f[0], f[1], f[2]);
    if (!(glm::length(q) > 1e-6f)) c.Fail("a rotation [x, y, z, w] cannot be all zeros");
    v = glm::normalize(q);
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
    // The size check tells the two forms apart and refuses trailing text, which sscanf would
    // ignore. "#FF8000" gives 255, 128 and 0 with a left at 255, so about (1, 0.502, 0, 1).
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
  if (j.is_object()) {
    static const char* keys[] = {"r", "g", "b", "a"};
    float f[4] = {0, 0, 0, 1};
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "r" && it.key() != "g" && it.key() != "b" && it.key() != "a")
        FailUnknownKey(c, it.key(), Keys({"r", "g", "b", "a"}), "colour");
    for (int i = 0; i < 4; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) {
        if (i < 3) c.Fail("expected a colour {\"r\": .., \"g\": .., \"b\": .., \"a\": ..}");
        continue;
      }
      f[i] = detail::FiniteFloat(*it, c);
    }
    v = Color(f[0], f[1], f[2], f[3]);
    return;
  }
  // Lists of four are read here, and a shape that fits none of the forms fails here with this
  // message.
  detail::ReadFloats(j, &v.r, 4, c, "[r, g, b, a]");
}

Json Codec<Color>::Write(const Color& v, const WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }

// Only the path is kept; the file is not looked for here. A bare text is read like the "$asset"
// form, though Write gives the latter.
void Codec<AssetRef>::Read(const Json& j, AssetRef& v, ReadContext& c) {
  if (j.is_null()) {
    v.path.clear();
    return;
  }
  if (j.is_string()) {
    v.path = j.get<std::string>();
    return;
  }
  if (j.is_object() && j.size() == 1 && j.contains("$asset") && j["$asset"].is_string()) {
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
