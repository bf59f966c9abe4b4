/*
 * Holds the table of component types and uses it to create components, to read, write and copy
 * their fields as JSON, and to call their methods by name. Declare enters a type, and its TypeInfo
 * carries the functions that do the work on an instance. Calls that start from a component first
 * find its type through Of, then follow the base chain for fields or methods. While reading, the
 * context's field name is kept on the current key so that an error names it.
 */
#include "engine/reflect/Registry.h"
#include "engine/reflect/Keys.h"

#include <map>
#include <unordered_map>

#include "engine/reflect/Numbers.h"

namespace engine::reflect {
namespace {
// byName owns the infos and byType borrows them; behind a unique_ptr an info keeps its address as
// the map grows. std::less<> lets a string_view be looked up without building a string.
struct Tables {
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
};
// Built on first use, so a Declare run during static initialization finds the tables ready.
Tables& T() {
  static Tables t;
  return t;
}
}  // namespace

// Looked up at each call, so a base may be declared after the types derived from it.
const TypeInfo* TypeInfo::Base() const { return base ? Registry::Find(*base) : nullptr; }

// Collects the chain from this type upward and walks it backwards, so the fields of the outermost
// base come first. The pointers go into the fields vectors and do not survive a change to those.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->Base()) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

// Searches from the derived type upward, so a field declared again there hides the base's field of
// the same name.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

TypeInfo& Registry::Declare(std::string name, std::type_index type) {
  auto& t = T();
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  // Taken before the move below, which leaves info empty.
  TypeInfo* raw = info.get();
  t.byName[name] = std::move(info);
  t.byType[type] = raw;
  return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) {
  auto& t = T();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(std::type_index type) {
  auto& t = T();
  auto it = t.byType.find(type);
  return it == t.byType.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Of(const Component* c) {
  if (!c) return nullptr;
  if (const TypeInfo* exact = Find(typeid(*c))) return exact;
  // An unregistered subclass: the registered type it is an instance of that has the longest base chain.
  const TypeInfo* best = nullptr;
  // Below the depth of a type without a base, so such a type can still be chosen. On equal depth
  // the first by name stays.
  int bestDepth = -1;
  for (auto& [n, info] : T().byName) {
    if (!info->isInstance || !info->isInstance(c)) continue;
    int depth = 0;
    for (const TypeInfo* b = info->Base(); b; b = b->Base()) ++depth;
    if (depth > bestDepth) {
      best = info.get();
      bestDepth = depth;
    }
  }
  return best;
}

std::vector<const TypeInfo*> Registry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, info] : T().byName) out.push_back(info.get());
  return out;
}

Component* Registry::Add(SceneObject* o, std::string_view typeName, const ReadContext& where) {
  const TypeInfo* info = Find(typeName);
  if (!info) where.Fail("unknown component type \"" + std::string(typeName) + "\"");
  // A type can be registered without a create function; it is then known by name but cannot be
  // added here.
  if (!info->create) where.Fail("component type \"" + std::string(typeName) + "\" cannot be created from data");
  return o->AddComponent(info->create(), info->type);
}

// Returns the first component that passes isInstance, or null when none does; an unknown type name
// is an error instead.
Component* FindComponentNamed(SceneObject* o, const std::string& typeName, const ReadContext& c) {
  const TypeInfo* info = Registry::Find(typeName);
  if (!info) c.Fail("unknown component type \"" + typeName + "\"");
  for (auto& comp : o->components())
    if (info->isInstance(comp.get())) return comp.get();
  return nullptr;
}

// Walks the data rather than the fields, so a field the data leaves out keeps its value.
void ReadStruct(const std::vector<FieldInfo>& fields, void* self, const Json& j, ReadContext& c, const char*) {
  if (!j.is_object()) c.Fail("expected an object of fields");
  const std::string outer = c.field;
  for (auto& [key, value] : j.items()) {
    const FieldInfo* f = nullptr;
    for (auto& x : fields)
      if (x.name == key) f = &x;
    // Set before the check so that an unknown key is named too: inside "Body.shape", the key
    // "radius" becomes "Body.shape.radius".
    c.field = outer.empty() ? key : outer + "." + key;
    if (!f) FailUnknownKey(c, key);
    f->read(self, value, c);
  }
  c.field = outer;
}

Json WriteStruct(const std::vector<FieldInfo>& fields, const void* self, const WriteContext& w) {
  Json out = Json::object();
  for (auto& f : fields) out[f.name] = f.write(self, w);
  return out;
}

void Registry::ReadFields(Component* c, const Json& j, ReadContext& ctx) {
  const TypeInfo* info = Of(c);
  if (!info) ctx.Fail("component type is not registered");
  if (!j.is_object()) ctx.Fail("expected an object of fields");
  for (auto& [key, value] : j.items()) {
    if (key == "type" || key == "enabled") continue;
    const FieldInfo* f = info->FindField(key);
    ctx.field = info->name + "." + key;
    if (!f) FailUnknownKey(ctx, key, {}, info->name);
    f->read(c, value, ctx);
  }
  ctx.field.clear();
  // Handled after the loop, wherever the key stands in the data, so SetEnabled runs with the
  // fields already read.
  if (auto it = j.find("enabled"); it != j.end()) {
    if (!it->is_boolean()) {
      ctx.field = "enabled";
      ctx.Fail("expected true or false");
    }
    c->SetEnabled(it->get<bool>());
  }
}

Json Registry::WriteFields(const Component* c, const WriteContext& w) {
  Json out = Json::object();
  const TypeInfo* info = Of(c);
  if (!info) return out;
  // Base fields come first, so where a derived type repeats a name its value replaces the base's,
  // in line with FindField.
  for (const FieldInfo* f : info->AllFields()) out[f->name] = f->write(c, w);
  return out;
}

// Copies by writing each field to JSON and reading it back. The fields come from the type of
// `from`, so `to` must have them as well.
void Registry::CopyFields(const Component* from, Component* to, ReadContext& ctx) {
  const TypeInfo* info = Of(from);
  if (!info) return;
  WriteContext w{true};
  for (const FieldInfo* f : info->AllFields()) {
    ctx.field = info->name + "." + f->name;
    f->read(to, f->write(from, w), ctx);
  }
  ctx.field.clear();
}

// False means the type or the method was not found; *result is then left alone.
bool Registry::Invoke(Component* c, std::string_view method, const Arg& arg, std::any* result) {
  const TypeInfo* info = Of(c);
  if (!info) return false;
  const MethodInfo* m = info->FindMethod(method);
  if (!m) return false;
  std::any r = m->call(c, arg);
  if (result) *result = std::move(r);
  return true;
}

bool Registry::SendMessage(SceneObject* o, std::string_view method, const Arg& arg) {
  bool any = false;
  // Goes by index and asks for the size each time, because a called method may add or remove
  // components and so invalidate an iterator.
  for (size_t i = 0; i < o->components().size(); ++i) {
    Component* c = o->components()[i].get();
    if (Invoke(c, method, arg)) any = true;
  }
  return any;
}

// A float loses its fraction toward zero (2.9 gives 2, -2.9 gives -2), and text is read up to the
// first character that does not fit: "12abc" gives 12, "abc" 0.
int ArgToInt(const Arg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&a)) return std::atoi(s->c_str());
  return 0;
}
float ArgToFloat(const Arg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (auto* s = std::get_if<std::string>(&a)) return std::strtof(s->c_str(), nullptr);
  return 0;
}
// Compares with zero without rounding, so 0.5 is true although ArgToInt makes it 0.
bool ArgToBool(const Arg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int>(&a)) return *i != 0;
  if (auto* f = std::get_if<float>(&a)) return *f != 0;
  return false;
}
// std::to_string prints a float with six decimals: 1.5 becomes "1.500000".
std::string ArgToString(const Arg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&a)) return std::to_string(*f);
  return {};
}
Object* ArgToObject(const Arg& a) {
  if (auto* o = std::get_if<Object*>(&a)) return *o;
  return nullptr;
}

}  // namespace engine::reflect

namespace engine::reflect {

// Wraps the field's present reader, so a second call adds another bound. The old reader runs first
// and rejects unsuitable data before get<double> is reached. The bound itself fails: with bound 0,
// a 0 is an error.
void RequireAbove(FieldInfo& field, double bound) {
  field.read = [read = std::move(field.read), bound](void* self, const Json& j, ReadContext& c) {
    read(self, j, c);
    if (!(j.get<double>() > bound)) FailNotAbove(j, bound, c);
  };
}

}  // namespace engine::reflect
