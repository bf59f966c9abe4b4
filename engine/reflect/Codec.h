#pragma once
// How a field's value is read from and written to JSON. Specialise Codec<T>
// for a new field type; structs with a static Reflect(FieldList<S>&) are nested.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Json.h"

namespace engine::reflect {

// A data error: names the file, the object and the field.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ReadContext {
  std::string file;        // the data file being read
  std::string objectPath;  // the object within it
  std::string field;       // the field being read
  // The tree being built: "$object" paths resolve inside it first.
  SceneObject* root = nullptr;
  // While cloning: the original object's instance id -> its copy.
  const std::unordered_map<int, SceneObject*>* remap = nullptr;
  // References are resolved once the whole tree exists.
  std::vector<std::function<void()>>* deferred = nullptr;

  [[noreturn]] void Fail(const std::string& what) const;
  void Defer(std::function<void()> f) {
    if (deferred)
      deferred->push_back(std::move(f));
    else
      f();
  }
};

struct WriteContext {
  bool forClone = false;  // references written as instance ids for a copy to remap
};

// The template store's lookup; set by the scene facility.
using TemplateLookup = std::function<SceneObject*(const std::string& name)>;
void SetTemplateLookup(TemplateLookup lookup);
SceneObject* LookupTemplate(const std::string& name);
SceneObject* FindObjectById(int instanceId);
SceneObject* ResolveObject(const Json& v, const ReadContext& ctx);  // null for JSON null
// A component reference's object as {"$object": path}, and in *typeName the type it names, if any.
Json ComponentTarget(const Json& j, const ReadContext& c, std::string* typeName);
// The component of a registered type (or of a type derived from it) on an object;
// null when it has none. An unregistered type name is a DataError.
Component* FindComponentNamed(SceneObject* o, const std::string& typeName, const ReadContext& c);
Json WriteObjectRef(const SceneObject* o, const WriteContext& w);

// A reference to an asset under data/ ("$asset": "sounds/explosion.wav").
struct AssetRef {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const AssetRef&) const = default;
};

template <class S>
class FieldList;

template <class T, class = void>
struct Codec;

template <class T>
struct IsNested : std::false_type {};
template <class T>
concept Nested = requires(FieldList<T>& l) {
  T::Reflect(l);
};

// Enum names: register once with ENGINE_ENUM(Type, {"A", Type::A}, ...).
template <class E>
struct EnumNames {
  static inline std::vector<std::pair<std::string, E>> names;
};
template <class E>
bool RegisterEnum(std::initializer_list<std::pair<const char*, E>> list) {
  for (auto& [n, v] : list) EnumNames<E>::names.emplace_back(n, v);
  return true;
}
template <class E>
const char* EnumName(E v) {
  for (auto& [n, x] : EnumNames<E>::names)
    if (x == v) return n.c_str();
  return nullptr;
}

namespace detail {
// Numbers from data: finite, and within what the field can hold. Anything else
// is an error naming the field (a position of 1e39 would be infinity as a float).
double FiniteNumber(const Json& j, const ReadContext& c);
float FiniteFloat(const Json& j, const ReadContext& c);
[[noreturn]] void FailDoesNotFit(const Json& j, const ReadContext& c, const char* what);
template <class T>
T WholeNumber(const Json& j, const ReadContext& c) {
  using Lim = std::numeric_limits<T>;
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(Lim::max())) FailDoesNotFit(j, c, "a whole-number field");
    return static_cast<T>(u);
  }
  if (j.is_number_integer()) {
    const auto i = j.get<std::int64_t>();
    if constexpr (Lim::is_signed) {
      if (i < static_cast<std::int64_t>(Lim::min()) || i > static_cast<std::int64_t>(Lim::max()))
        FailDoesNotFit(j, c, "a whole-number field");
    } else {
      if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(Lim::max()))
        FailDoesNotFit(j, c, "a whole-number field");
    }
    return static_cast<T>(i);
  }
  const double d = FiniteNumber(j, c);
  if (d != std::trunc(d)) c.Fail("expected a whole number");
  // max() + 1 is a power of two, so the bound is exact even for 64-bit fields.
  if (!(d >= static_cast<double>(Lim::min()) && d < static_cast<double>(Lim::max()) + 1.0))
    FailDoesNotFit(j, c, "a whole-number field");
  return static_cast<T>(d);
}
}  // namespace detail

template <>
struct Codec<bool> {
  static void Read(const Json& j, bool& v, ReadContext& c) {
    if (j.is_boolean())
      v = j.get<bool>();
    else if (j.is_number_integer())
      v = j.get<long long>() != 0;
    else
      c.Fail("expected true or false");
  }
  static Json Write(const bool& v, const WriteContext&) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, ReadContext& c) {
    if (!j.is_number()) c.Fail("expected a number");
    if constexpr (std::is_integral_v<T>) {
      v = detail::WholeNumber<T>(j, c);
    } else if constexpr (std::is_same_v<T, float>) {
      v = detail::FiniteFloat(j, c);
    } else {
      v = static_cast<T>(detail::FiniteNumber(j, c));
    }
  }
  static Json Write(const T& v, const WriteContext&) { return v; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& v, ReadContext& c) {
    if (j.is_number_integer()) {
      v = static_cast<E>(detail::WholeNumber<std::underlying_type_t<E>>(j, c));
    } else if (j.is_string()) {
      const auto s = j.get<std::string>();
      for (auto& [n, x] : EnumNames<E>::names)
        if (n == s) {
          v = x;
          return;
        }
      c.Fail("unknown value \"" + s + "\"");
    } else {
      c.Fail("expected a name or a number");
    }
  }
  static Json Write(const E& v, const WriteContext&) {
    if (const char* n = EnumName(v)) return n;
    return static_cast<long long>(v);
  }
};

template <>
struct Codec<std::string> {
  static void Read(const Json& j, std::string& v, ReadContext& c) {
    if (!j.is_string()) c.Fail("expected a text");
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, const WriteContext&) { return v; }
};

namespace detail {
void ReadFloats(const Json& j, float* out, int n, ReadContext& c, const char* what);
}

template <>
struct Codec<Vector2> {
  static void Read(const Json& j, Vector2& v, ReadContext& c) { detail::ReadFloats(j, &v.x, 2, c, "[x, y]"); }
  static Json Write(const Vector2& v, const WriteContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vector3> {
  static void Read(const Json& j, Vector3& v, ReadContext& c) { detail::ReadFloats(j, &v.x, 3, c, "[x, y, z]"); }
  static Json Write(const Vector3& v, const WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Vector4> {
  static void Read(const Json& j, Vector4& v, ReadContext& c) { detail::ReadFloats(j, &v.x, 4, c, "[x, y, z, w]"); }
  static Json Write(const Vector4& v, const WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are Euler degrees [x, y, z] in data.
template <>
struct Codec<Quaternion> {
  static void Read(const Json& j, Quaternion& v, ReadContext& c);
  static Json Write(const Quaternion& v, const WriteContext&);
};
// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
  static void Read(const Json& j, Color& v, ReadContext& c);
  static Json Write(const Color& v, const WriteContext&);
};
template <>
struct Codec<AssetRef> {
  static void Read(const Json& j, AssetRef& v, ReadContext& c);
  static Json Write(const AssetRef& v, const WriteContext&);
};

template <class T>
struct Codec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, ReadContext& c) {
    if (!j.is_array()) c.Fail("expected a list");
    v.clear();
    v.resize(j.size());
    const std::string field = c.field;
    for (size_t i = 0; i < j.size(); ++i) {
      c.field = field + "[" + std::to_string(i) + "]";
      Codec<T>::Read(j[i], v[i], c);
    }
    c.field = field;
  }
  static Json Write(const std::vector<T>& v, const WriteContext& w) {
    Json a = Json::array();
    for (auto& x : v) {
      if constexpr (std::is_same_v<T, bool>)
        a.push_back(static_cast<bool>(x));
      else
        a.push_back(Codec<T>::Write(x, w));
    }
    return a;
  }
};

// References to scene objects: {"$object": "path"}, {"$template": "Name"} or null.
template <>
struct Codec<Ref<SceneObject>> {
  static void Read(const Json& j, Ref<SceneObject>& v, ReadContext& c);
  static Json Write(const Ref<SceneObject>& v, const WriteContext& w) { return WriteObjectRef(v.Get(), w); }
};

// References to components: {"$component": {"object": "path", "type": "T"}}, or
// an object reference whose object carries a T.
template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void Read(const Json& j, Ref<T>& v, ReadContext& c) {
    if (j.is_null()) {
      v.Reset();
      return;
    }
    std::string typeName;
    Json target = ComponentTarget(j, c, &typeName);
    ReadContext copy = c;
    copy.deferred = nullptr;
    c.Defer([&v, target, typeName, copy]() mutable {
      SceneObject* o = ResolveObject(target, copy);
      T* comp = nullptr;
      if (o && !typeName.empty()) {
        Component* named = FindComponentNamed(o, typeName, copy);
        if (!named) copy.Fail("object \"" + o->name + "\" has no " + typeName);
        comp = dynamic_cast<T*>(named);
        if (!comp) copy.Fail("a " + typeName + " is not of the field's type");
      } else if (o) {
        comp = o->GetComponent<T>();
        if (!comp) copy.Fail("object \"" + o->name + "\" has no component of the field's type");
      }
      v.Reset(comp);
    });
  }
  static Json Write(const Ref<T>& v, const WriteContext& w) {
    return v ? WriteObjectRef(v->gameObject(), w) : Json(nullptr);
  }
};

}  // namespace engine::reflect

// Curves, gradients, rects and boxes as fields.
#include "engine/reflect/MathCodecs.h"
