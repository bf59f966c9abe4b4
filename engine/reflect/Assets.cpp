/*
 * Keeps the registered data asset types and the assets read from files, and turns assets to and
 * from JSON. Load hands out one stored object per path: it creates the object by its type name,
 * stores it, fills its fields and then runs OnAfterRead. Read does the same for an asset written
 * in place, but gives it to the caller instead of storing it. Types must be declared before either
 * needs them.
 */
#include "engine/reflect/Assets.h"
#include "engine/reflect/Keys.h"

#include <map>
#include <unordered_map>

#include "engine/app/Application.h"
#include "engine/reflect/DataFile.h"

namespace engine::reflect {
namespace {
struct Tables {
  std::map<std::string, std::unique_ptr<AssetTypeInfo>, std::less<>> byName;
  std::unordered_map<std::type_index, AssetTypeInfo*> byType;
};
// Built on first use, because ENGINE_ASSET declares types from static initialisers, whose order
// across source files is not fixed.
Tables& T() {
  static Tables t;
  return t;
}

struct Store {
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> byPath;
  std::vector<std::string> order;  // paths in the order they were first read
  int reading = 0;                 // files being read inside one another
};
Store& TheStore() {
  static Store s;
  return s;
}

// Fields the JSON leaves out keep the value they were created with. The context carries a dotted
// name for errors: inside field "Mode", key "Waves" is read as "Mode.Waves".
void ReadAssetFields(const AssetTypeInfo& info, DataAsset* a, const Json& j, ReadContext& c) {
  const std::string outer = c.field;
  for (auto& [key, value] : j.items()) {
    if (key == "type") continue;
    c.field = outer.empty() ? key : outer + "." + key;
    const FieldInfo* f = info.FindField(key);
    if (!f) FailUnknownKey(c, key, {}, info.name);
    f->read(a, value, c);
  }
  c.field = outer;
}

// The registered type a node names, checked against the field's declared type.
const AssetTypeInfo& TypeOf(const Json& j, std::type_index expected, const ReadContext& c) {
  const AssetTypeInfo* info = nullptr;
  if (auto it = j.find("type"); it != j.end()) {
    if (!it->is_string()) c.Fail("an asset's \"type\" is a type name");
    info = Assets::Find(it->get<std::string>());
    if (!info) c.Fail("unknown asset type \"" + it->get<std::string>() + "\"");
  } else {
    // Without a "type" the field's declared type is taken, so that type has to be registered and
    // creatable.
    info = Assets::Find(expected);
    if (!info) c.Fail("an asset needs a \"type\"");
  }
  // Codec<Shared<T>>::Read turns the result into a T with static_cast and relies on this check.
  if (!info->IsA(expected)) {
    const AssetTypeInfo* want = Assets::Find(expected);
    c.Fail("a " + info->name + " is not a " + (want ? want->name : std::string("asset of the field's type")));
  }
  if (!info->create) c.Fail("asset type " + info->name + " cannot be created from data (it is only a base)");
  return *info;
}
}  // namespace

const AssetTypeInfo* AssetTypeInfo::Base() const { return base ? Assets::Find(*base) : nullptr; }

// The type's own fields are searched before its bases', so a field declared again in a derived
// type hides the base's.
const FieldInfo* AssetTypeInfo::FindField(std::string_view n) const {
  for (const AssetTypeInfo* t = this; t; t = t->Base())
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

std::vector<const FieldInfo*> AssetTypeInfo::AllFields() const {
  std::vector<const AssetTypeInfo*> chain;
  for (const AssetTypeInfo* t = this; t; t = t->Base()) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

// DataAsset matches at once: DeclareAsset records no base for types directly under it, so the walk
// would not reach it.
bool AssetTypeInfo::IsA(std::type_index t) const {
  if (t == std::type_index(typeid(DataAsset))) return true;
  for (const AssetTypeInfo* i = this; i; i = i->Base())
    if (i->type == t) return true;
  return false;
}

AssetTypeInfo& Assets::Declare(std::string name, std::type_index type) {
  auto& t = T();
  auto info = std::make_unique<AssetTypeInfo>();
  info->name = name;
  info->type = type;
  AssetTypeInfo* raw = info.get();
  t.byName[name] = std::move(info);
  t.byType[type] = raw;
  return *raw;
}

const AssetTypeInfo* Assets::Find(std::string_view name) {
  auto it = T().byName.find(name);
  return it == T().byName.end() ? nullptr : it->second.get();
}

const AssetTypeInfo* Assets::Find(std::type_index type) {
  auto it = T().byType.find(type);
  return it == T().byType.end() ? nullptr : it->second;
}

const AssetTypeInfo* Assets::Of(const DataAsset* a) { return a ? Find(typeid(*a)) : nullptr; }

DataAsset* Assets::Load(const std::string& path, const ReadContext& where) {
  auto& s = TheStore();
  // This also ends cycles: if A names B and B names A, the second request gets A as it stands,
  // with its fields only partly read.
  if (auto it = s.byPath.find(path); it != s.byPath.end()) return it->second.get();
  if (path.empty() || path.find("..") != std::string::npos) where.Fail("\"" + path + "\" is not a path under data/");
  if (s.reading >= kMaxDataDepth)
    where.Fail("assets refer to one another more than " + std::to_string(kMaxDataDepth) + " files deep");
  auto text = app::Resources::LoadText(path);
  if (!text) where.Fail("missing asset \"" + path + "\" (no data/" + path + ")");
  // Marks where this load begins in the order. With 3 assets stored, A pulling in B adds entries 3
  // and 4, and a failure in A erases both.
  const size_t firstNew = s.order.size();
  ++s.reading;
  try {
    const Json j = ParseDataText(*text, path);
    // A fresh context has no deferred list, so references in an asset file are resolved at once.
    ReadContext ctx;
    ctx.file = path;
    if (!j.is_object()) ctx.Fail("an asset is an object with a \"type\" and its fields");
    if (!j.contains("type")) ctx.Fail("an asset file names its \"type\"");
    const AssetTypeInfo& info = TypeOf(j, typeid(DataAsset), ctx);
    DataAsset* a = nullptr;
    {
      std::unique_ptr<DataAsset> made = info.create();
      made->assetPath_ = path;
      a = made.get();
      // In the store before its fields are read, so that assets may refer to one another.
      s.byPath.emplace(path, std::move(made));
      s.order.push_back(path);
    }
    try {
      ReadAssetFields(info, a, j, ctx);
      a->OnAfterRead(ctx);
    } catch (const Json::exception& e) {
      ctx.Fail(std::string("unexpected data (") + e.what() + ")");
    }
    --s.reading;
    return a;
  } catch (const DataError& e) {
    --s.reading;
    // Whatever was read on the way may point at the broken one: all of it goes.
    for (size_t i = firstNew; i < s.order.size(); ++i) s.byPath.erase(s.order[i]);
    s.order.resize(firstNew);
    // With no asking file the error passes on unchanged; otherwise the asking file and field are
    // put in front of it.
    if (where.file.empty()) throw;
    where.Fail(std::string("cannot read the asset: ") + e.what());
  }
}

// The asset keeps an empty assetPath, which makes Write spell it out in full. If the context
// defers references, they are still unresolved when OnAfterRead runs.
std::unique_ptr<DataAsset> Assets::Read(const Json& j, std::type_index expected, ReadContext& c) {
  if (!j.is_object()) c.Fail("expected an asset {\"$asset\": \"path\"} or {\"type\": \"Kind\", ...fields}");
  const AssetTypeInfo& info = TypeOf(j, expected, c);
  std::unique_ptr<DataAsset> a = info.create();
  ReadAssetFields(info, a.get(), j, c);
  a->OnAfterRead(c);
  return a;
}

Json Assets::Write(const DataAsset* a, const WriteContext& w) {
  if (!a) return nullptr;
  if (!a->assetPath().empty()) return Json{{"$asset", a->assetPath()}};
  const AssetTypeInfo* info = Of(a);
  if (!info) return nullptr;
  Json out = Json::object();
  out["type"] = info->name;
  for (const FieldInfo* f : info->AllFields()) out[f->name] = f->write(a, w);
  return out;
}

// Fields hold file assets without owning them, so none may be used after this. The declared types
// stay.
void Assets::Clear() {
  auto& s = TheStore();
  s.byPath.clear();
  s.order.clear();
  s.reading = 0;
}

}  // namespace engine::reflect
