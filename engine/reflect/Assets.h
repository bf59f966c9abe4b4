#pragma once
// Shared data assets: registered types that are not components (game-mode
// rules, attack data, spawn tables, mark lists, prize tables). Each is read
// once from its own file under data/ and shared by every field that names it:
//
//   "Mode": { "$asset": "modes/Wave.json" }
//
// The file gives the asset's type by its registered name, then its fields:
//
//   { "type": "WaveRule", "Waves": 10, "Interpreters": [ { "$asset": "modes/Spawner.json" } ] }
//
// A field declared with a base type takes any registered kind of it. A field may
// also hold an asset of its own, written in place ({ "type": "Kind", ...fields });
// that one belongs to the field and is copied with it.
//
//   class Rule : public engine::reflect::DataAsset { public: int Waves = 0; };
//   ENGINE_ASSET(Rule, engine::reflect::DataAsset) { t.Field("Waves", &Rule::Waves); }
//   struct ModeRunner : engine::Behaviour { engine::reflect::Shared<Rule> Mode; };
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/reflect/Registry.h"

namespace engine::reflect {

class DataAsset {
 public:
  DataAsset() = default;
  DataAsset(const DataAsset&) = delete;
  DataAsset& operator=(const DataAsset&) = delete;
  virtual ~DataAsset() = default;
  // The file under data/ it was read from; empty for one written in place.
  const std::string& assetPath() const { return assetPath_; }

 protected:
  // Runs once every field of the asset's text is read (its file's, or its
  // place's in a field); what it finds wrong it fails through the context, so
  // the error names the file like a field's.
  virtual void OnAfterRead(ReadContext&) {}

 private:
  friend class Assets;
  std::string assetPath_;
};

struct AssetTypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::optional<std::type_index> base;
  std::function<std::unique_ptr<DataAsset>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;

  const AssetTypeInfo* Base() const;
  const FieldInfo* FindField(std::string_view name) const;
  // Fields of the bases first, then this type's.
  std::vector<const FieldInfo*> AllFields() const;
  bool IsA(std::type_index t) const;
};

// A field's hold on a data asset. Assets read from files belong to the store
// and live for as long as the game runs; one written in place belongs to the
// fields that hold it.
template <class T>
class Shared {
 public:
  Shared() = default;
  explicit Shared(std::shared_ptr<T> p) : p_(std::move(p)) {}
  T* get() const { return p_.get(); }
  T* operator->() const { return p_.get(); }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const Shared& o) const { return p_ == o.p_; }
  void Reset() { p_.reset(); }
  const std::shared_ptr<T>& ptr() const { return p_; }

 private:
  std::shared_ptr<T> p_;
};

class Assets {
 public:
  static AssetTypeInfo& Declare(std::string name, std::type_index type);
  static const AssetTypeInfo* Find(std::string_view name);
  static const AssetTypeInfo* Find(std::type_index type);
  static const AssetTypeInfo* Of(const DataAsset* a);

  // The asset in a file under data/, read on first use; a missing or broken file
  // is a DataError naming it (and `where`, the field that asked for it).
  static DataAsset* Load(const std::string& path, const ReadContext& where);
  template <class T>
  static T* Load(const std::string& path) {
    ReadContext where;
    DataAsset* a = Load(path, where);
    T* t = dynamic_cast<T*>(a);
    if (!t)
      where.Fail(path + " is not a " + std::string(Find(typeid(T)) ? Find(typeid(T))->name : "asset of that type"));
    return t;
  }
  // A new asset from JSON ({"type": ..., fields}); `expected` is the field's declared type.
  static std::unique_ptr<DataAsset> Read(const Json& j, std::type_index expected, ReadContext& c);
  static Json Write(const DataAsset* a, const WriteContext& w);
  // Forgets every asset read from files (a new runtime starts afresh).
  static void Clear();
};

template <class T>
struct Codec<Shared<T>> {
  static void Read(const Json& j, Shared<T>& v, ReadContext& c) {
    if (j.is_null()) {
      v.Reset();
      return;
    }
    if (j.is_object() && j.contains("$asset")) {
      if (j.size() != 1 || !j["$asset"].is_string()) c.Fail("expected {\"$asset\": \"path\"}");
      DataAsset* a = Assets::Load(j["$asset"].template get<std::string>(), c);
      T* t = dynamic_cast<T*>(a);
      if (!t) c.Fail(a->assetPath() + " holds a " + Assets::Of(a)->name + ", which does not fit the field");
      // The store owns it: the field's pointer shares nothing, so assets that refer
      // to one another never keep one another alive.
      v = Shared<T>(std::shared_ptr<T>(std::shared_ptr<T>(), t));
      return;
    }
    std::unique_ptr<DataAsset> a = Assets::Read(j, typeid(T), c);
    v = Shared<T>(std::shared_ptr<T>(static_cast<T*>(a.release())));
  }
  static Json Write(const Shared<T>& v, const WriteContext& w) { return Assets::Write(v.get(), w); }
};

template <class T>
class AssetTypeBuilder : public FieldList<T> {};

template <class T, class Base>
bool DeclareAsset(const char* name, void (*reflect)(AssetTypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<DataAsset, T>, "data assets derive from DataAsset");
  AssetTypeInfo& info = Assets::Declare(name, typeid(T));
  if constexpr (!std::is_same_v<Base, DataAsset>) info.base = std::type_index(typeid(Base));
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<DataAsset>(new T()); };
  AssetTypeBuilder<T> b;
  reflect(b);
  info.fields = std::move(b.fields());
  return true;
}

}  // namespace engine::reflect

// Declares a data asset type under a given registry name (for namespaced types).
#define ENGINE_ASSET_AS(Type, Base, Name)                                                             \
  static void ENGINE_REFLECT_CAT(engineAsset_, __LINE__)(::engine::reflect::AssetTypeBuilder<Type>&); \
  [[maybe_unused]] static const bool ENGINE_REFLECT_CAT(engineAssetRegistered_, __LINE__) =           \
      ::engine::reflect::DeclareAsset<Type, Base>(Name, &ENGINE_REFLECT_CAT(engineAsset_, __LINE__)); \
  static void ENGINE_REFLECT_CAT(engineAsset_, __LINE__)([[maybe_unused]] ::engine::reflect::AssetTypeBuilder<Type> & t)
#define ENGINE_ASSET(Type, Base) ENGINE_ASSET_AS(Type, Base, #Type)
