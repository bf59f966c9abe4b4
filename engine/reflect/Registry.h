#pragma once
// The component registry: type name -> factory, declared fields and methods
// callable by name. Every component type declares itself once, beside its code:
//
//   ENGINE_REFLECT(PoolManager, engine::Behaviour) {
//     t.Field("IsDebug", &PoolManager::IsDebug);
//     t.Method("Refill", &PoolManager::Refill);
//   }
//
// Data reaches fields only through here, and data calls methods only through here.
#include "engine/object/Behaviour.h"
#include "engine/object/World.h"
#include "engine/reflect/Codec.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine::reflect {

// The argument of a method called by name: none, an int, a float, a text, a bool or an object.
using Arg = std::variant<std::monostate, int, float, std::string, bool, Object*>;
enum class ArgKind { None, Int, Float, String, Bool, Object };

struct FieldInfo {
  std::string name;
  std::function<void(void* self, const Json&, ReadContext&)> read;
  std::function<Json(const void* self, const WriteContext&)> write;
};

// Fields of a component or of a nested struct S.
template <class S>
class FieldList {
 public:
  template <class M>
  FieldList& Field(std::string name, M S::*member) {
    fields_.push_back(FieldInfo{
        std::move(name),
        [member](void* self, const Json& j, ReadContext& c) { Codec<M>::Read(j, static_cast<S*>(self)->*member, c); },
        [member](const void* self, const WriteContext& w) -> Json {
          return Codec<M>::Write(static_cast<const S*>(self)->*member, w);
        }});
    return *this;
  }
  // A field behind accessors.
  template <class V, class Get, class Set>
  FieldList& Property(std::string name, Get get, Set set) {
    fields_.push_back(FieldInfo{std::move(name),
                                [set](void* self, const Json& j, ReadContext& c) {
                                  V v{};
                                  Codec<V>::Read(j, v, c);
                                  set(*static_cast<S*>(self), v);
                                },
                                [get](const void* self, const WriteContext& w) -> Json {
                                  return Codec<V>::Write(get(*static_cast<const S*>(self)), w);
                                }});
    return *this;
  }
  std::vector<FieldInfo>& fields() { return fields_; }

 protected:
  std::vector<FieldInfo> fields_;
};

// Nested structs with a static Reflect(FieldList<S>&) read and write as JSON objects.
void ReadStruct(const std::vector<FieldInfo>& fields, void* self, const Json& j, ReadContext& c, const char* typeName);
Json WriteStruct(const std::vector<FieldInfo>& fields, const void* self, const WriteContext& w);

template <Nested S> struct Codec<S> {
  static const std::vector<FieldInfo>& Fields() {
    static std::vector<FieldInfo> f = [] {
      FieldList<S> l;
      S::Reflect(l);
      return std::move(l.fields());
    }();
    return f;
  }
  static void Read(const Json& j, S& v, ReadContext& c) { ReadStruct(Fields(), &v, j, c, typeid(S).name()); }
  static Json Write(const S& v, const WriteContext& w) { return WriteStruct(Fields(), &v, w); }
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<std::any(Component* self, const Arg&)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::optional<std::type_index> base;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::function<bool(const Component*)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  int executionOrder = 0;

  const TypeInfo* Base() const;
  // Fields of the bases first, then this type's.
  std::vector<const FieldInfo*> AllFields() const;
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
};

template <class T>
class TypeBuilder : public FieldList<T> {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  TypeBuilder& ExecutionOrder(int order) {
    info_.executionOrder = order;
    return *this;
  }
  template <class R>
  TypeBuilder& Method(std::string name, R (T::*m)()) {
    Add(std::move(name), ArgKind::None, [m](T* s, const Arg&) { return Wrap([&] { return (s->*m)(); }); });
    return *this;
  }
  template <class R>
  TypeBuilder& Method(std::string name, R (T::*m)(int)) {
    Add(std::move(name), ArgKind::Int, [m](T* s, const Arg& a) { return Wrap([&] { return (s->*m)(AsInt(a)); }); });
    return *this;
  }
  template <class R>
  TypeBuilder& Method(std::string name, R (T::*m)(float)) {
    Add(std::move(name), ArgKind::Float, [m](T* s, const Arg& a) { return Wrap([&] { return (s->*m)(AsFloat(a)); }); });
    return *this;
  }
  template <class R>
  TypeBuilder& Method(std::string name, R (T::*m)(bool)) {
    Add(std::move(name), ArgKind::Bool, [m](T* s, const Arg& a) { return Wrap([&] { return (s->*m)(AsBool(a)); }); });
    return *this;
  }
  template <class R>
  TypeBuilder& Method(std::string name, R (T::*m)(const std::string&)) {
    Add(std::move(name), ArgKind::String, [m](T* s, const Arg& a) { return Wrap([&] { return (s->*m)(AsString(a)); }); });
    return *this;
  }
  template <class R>
  TypeBuilder& Method(std::string name, R (T::*m)(std::string)) {
    Add(std::move(name), ArgKind::String, [m](T* s, const Arg& a) { return Wrap([&] { return (s->*m)(AsString(a)); }); });
    return *this;
  }
  template <class R, class O>
    requires std::is_base_of_v<Object, O>
  TypeBuilder& Method(std::string name, R (T::*m)(O*)) {
    Add(std::move(name), ArgKind::Object,
        [m](T* s, const Arg& a) { return Wrap([&] { return (s->*m)(ObjectArg<O>(AsObject(a))); }); });
    return *this;
  }

  // Data names objects by path: a method that takes a component gets that
  // object's component of the type, as a bound button expects.
  template <class O> static O* ObjectArg(Object* o) {
    if (auto* exact = dynamic_cast<O*>(o)) return exact;
    if constexpr (std::is_base_of_v<Component, O>) {
      if (auto* so = dynamic_cast<SceneObject*>(o)) return so->GetComponent<O>();
    }
    return nullptr;
  }

  static int AsInt(const Arg& a);
  static float AsFloat(const Arg& a);
  static bool AsBool(const Arg& a);
  static std::string AsString(const Arg& a);
  static Object* AsObject(const Arg& a);

 private:
  template <class F> static std::any Wrap(F&& f) {
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
      f();
      return {};
    } else {
      return std::any(f());
    }
  }
  template <class F> void Add(std::string name, ArgKind kind, F f) {
    info_.methods.push_back(MethodInfo{std::move(name), kind, [f](Component* c, const Arg& a) {
                                         return f(static_cast<T*>(c), a);
                                       }});
  }
  TypeInfo& info_;
};

int ArgToInt(const Arg& a);
float ArgToFloat(const Arg& a);
bool ArgToBool(const Arg& a);
std::string ArgToString(const Arg& a);
Object* ArgToObject(const Arg& a);
template <class T> int TypeBuilder<T>::AsInt(const Arg& a) { return ArgToInt(a); }
template <class T> float TypeBuilder<T>::AsFloat(const Arg& a) { return ArgToFloat(a); }
template <class T> bool TypeBuilder<T>::AsBool(const Arg& a) { return ArgToBool(a); }
template <class T> std::string TypeBuilder<T>::AsString(const Arg& a) { return ArgToString(a); }
template <class T> Object* TypeBuilder<T>::AsObject(const Arg& a) { return ArgToObject(a); }

class Registry {
 public:
  static TypeInfo& Declare(std::string name, std::type_index type);
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);
  // The most derived registered type of a component.
  static const TypeInfo* Of(const Component* c);
  static std::vector<const TypeInfo*> All();

  // Adds a component by type name; an unknown or abstract type is a DataError.
  static Component* Add(SceneObject* o, std::string_view typeName, const ReadContext& where);
  // Reads every key of j into the component's fields; an unknown key is a DataError.
  static void ReadFields(Component* c, const Json& j, ReadContext& ctx);
  static Json WriteFields(const Component* c, const WriteContext& w);
  // Copies the declared fields of one component onto another of the same type.
  static void CopyFields(const Component* from, Component* to, ReadContext& ctx);

  // Calls a method by name on a component; false (with nothing called) when its
  // type declares no such method. The method's result, if any, goes to *result.
  static bool Invoke(Component* c, std::string_view method, const Arg& arg = {}, std::any* result = nullptr);
  // Calls the method on every component of the object that declares it; false when none did.
  static bool SendMessage(SceneObject* o, std::string_view method, const Arg& arg = {});
};

template <class T, class Base>
bool Declare(const char* name, void (*reflect)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<Component, T>, "only components are registered");
  TypeInfo& info = Registry::Declare(name, typeid(T));
  if constexpr (!std::is_same_v<Base, void>) info.base = std::type_index(typeid(Base));
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  TypeBuilder<T> b(info);
  reflect(b);
  info.fields = std::move(b.fields());
  World::SetExecutionOrder(typeid(T), info.executionOrder);
  return true;
}

}  // namespace engine::reflect

#define ENGINE_REFLECT_CAT2(a, b) a##b
#define ENGINE_REFLECT_CAT(a, b) ENGINE_REFLECT_CAT2(a, b)
// Declares a component type under a given registry name (for namespaced types).
#define ENGINE_REFLECT_AS(Type, Base, Name)                                                              \
  static void ENGINE_REFLECT_CAT(engineReflect_, __LINE__)(::engine::reflect::TypeBuilder<Type>&);       \
  [[maybe_unused]] static const bool ENGINE_REFLECT_CAT(engineRegistered_, __LINE__) =                   \
      ::engine::reflect::Declare<Type, Base>(Name, &ENGINE_REFLECT_CAT(engineReflect_, __LINE__));       \
  static void ENGINE_REFLECT_CAT(engineReflect_, __LINE__)([[maybe_unused]] ::engine::reflect::TypeBuilder<Type> & t)
#define ENGINE_REFLECT(Type, Base) ENGINE_REFLECT_AS(Type, Base, #Type)

// Enum names for data: ENGINE_ENUM(DamageType, {"Instant", DamageType::Instant}, ...);
#define ENGINE_ENUM(Type, ...)                                                      \
  [[maybe_unused]] static const bool ENGINE_REFLECT_CAT(engineEnum_, __LINE__) = \
      ::engine::reflect::RegisterEnum<Type>({__VA_ARGS__})
