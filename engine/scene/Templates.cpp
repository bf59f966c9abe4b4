/*
 * Turns JSON nodes into object trees and keeps one built tree per template name to copy from. A
 * lookup tries the store, then the templates still being built, then the data files; a file it
 * finds goes through BuildNode, which for a "template" key calls the lookup again and clones the
 * result. Field references are queued during a build and run once the tree is whole. Copying takes
 * two passes, objects and components first, then fields. A root stays inactive until the caller
 * applies its flag, so that hooks do not meet half-filled objects.
 */
#include "engine/scene/Templates.h"

#include <algorithm>
#include <map>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/object/Layers.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Keys.h"

namespace engine {
namespace {

struct Store {
  // A Ref here can go empty when its object is destroyed; Find checks for that and drops the
  // entry.
  std::map<std::string, Ref<SceneObject>> byName;
  // Templates being built, outermost first: an instance of one of these inside
  // another is a loop, and a reference to one gets its root as built so far.
  struct Building {
    std::string name;
    // Points at the context in the stack frame of Find or Register. It stays valid because
    // BuildingGuard takes the entry off before that frame ends.
    const reflect::ReadContext* ctx;
  };
  std::vector<Building> building;
};
// A function-local static is made on the first call, so static initializers in other source files
// can reach the store in whatever order they run.
Store& TheStore() {
  static Store s;
  return s;
}

// Keeps a template on the building list for as long as its build runs.
class BuildingGuard {
 public:
  BuildingGuard(const std::string& name, const reflect::ReadContext& ctx) {
    TheStore().building.push_back({name, &ctx});
  }
  // Runs when a build throws as well; an entry left behind would make the next use of that
  // template look like a loop.
  ~BuildingGuard() { TheStore().building.pop_back(); }
  // A copied guard would take a second entry off the list when it died.
  BuildingGuard(const BuildingGuard&) = delete;
  BuildingGuard& operator=(const BuildingGuard&) = delete;
};

// With A and B being built and A asked for again, this gives "A -> B -> A".
std::string BuildingChain(const std::string& last) {
  std::string chain;
  for (auto& b : TheStore().building) chain += b.name + " -> ";
  return chain + last;
}

// Levels of objects from o down to its deepest descendant (1 for a leaf); no recursion.
int Height(const SceneObject* o) {
  int height = 0;
  // Pairs each transform with its level: a root with a child and a grandchild is met at 1, 2 and
  // 3, so the height is 3.
  std::vector<std::pair<const Transform*, int>> open{{o->transform(), 1}};
  while (!open.empty()) {
    auto [t, level] = open.back();
    open.pop_back();
    height = std::max(height, level);
    for (const Transform* c : t->children()) open.emplace_back(c, level + 1);
  }
  return height;
}

// Counts t itself and its ancestors: 0 for null, 1 for a root. Added to a template's Height, it
// gives the deepest level a clone under that parent would reach.
int Depth(const Transform* t) {
  int depth = 0;
  for (; t; t = t->parent()) ++depth;
  return depth;
}

// Raw JSON library errors (a text where a number belongs, read by a helper that
// did not check) still name the file, the object and the field being read.
template <class F>
auto NamingErrors(reflect::ReadContext& ctx, F&& f) {
  // The catch branch returns no value, so it relies on ctx.Fail throwing. It runs after the stack
  // has unwound, so the message shows whatever path and field the readers last left in ctx.
  try {
    return f();
  } catch (const Json::exception& e) {
    ctx.Fail(std::string("unexpected data (") + e.what() + ")");
  }
}

// BuildNode rejects a key that is not listed here, so a new key needs an entry as well as the code
// that reads it. "comment" is accepted and never read.
const char* const kKnownKeys[] = {"name",  "tag",        "layer",    "active",   "position", "rotation",
                                  "scale", "components", "children", "template", "override", "comment"};

// An absent key leaves that part of the transform alone, so a template instance keeps the pose it
// was cloned with. ctx.field is set before each read so that an error names the right key.
void ApplyPose(SceneObject* o, const Json& n, reflect::ReadContext& ctx) {
  Transform* t = o->transform();
  if (auto it = n.find("position"); it != n.end()) {
    ctx.field = "position";
    Vector3 p;
    reflect::Codec<Vector3>::Read(*it, p, ctx);
    t->SetLocalPosition(p);
  }
  if (auto it = n.find("rotation"); it != n.end()) {
    ctx.field = "rotation";
    Quaternion q;
    reflect::Codec<Quaternion>::Read(*it, q, ctx);
    t->SetLocalRotation(q);
  }
  if (auto it = n.find("scale"); it != n.end()) {
    ctx.field = "scale";
    Vector3 s;
    reflect::Codec<Vector3>::Read(*it, s, ctx);
    t->SetLocalScale(s);
  }
  ctx.field.clear();
}

void AddComponents(SceneObject* o, const Json& list, reflect::ReadContext& ctx) {
  if (!list.is_array()) {
    ctx.field = "components";
    ctx.Fail("expected a list of components");
  }
  for (auto& cj : list) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      ctx.field = "components";
      ctx.Fail("every component needs a \"type\"");
    }
    Component* c = reflect::Registry::Add(o, cj["type"].get<std::string>(), ctx);
    reflect::Registry::ReadFields(c, cj, ctx);
  }
}

// Gives null both for an unregistered type name and for an object without such a component. With
// several matches, the first in component order is taken.
Component* FindByTypeName(SceneObject* o, const std::string& typeName) {
  const reflect::TypeInfo* info = reflect::Registry::Find(typeName);
  if (!info) return nullptr;
  for (auto& c : o->components())
    if (info->isInstance(c.get())) return c.get();
  return nullptr;
}

// For { "Player": { "MaxHealth": 200 }, "Body/Head": { "Renderer": { ... } } }, the first key
// reaches the Player component and its fields are read over the present values. The second names
// no type, so it is looked up as a child path, and the call repeats on that child with "Renderer"
// as the key.
void ApplyOverrides(SceneObject* root, const Json& ov, reflect::ReadContext& ctx) {
  if (!ov.is_object()) {
    ctx.field = "override";
    ctx.Fail("expected { \"Type\": { fields } }");
  }
  for (auto& [key, value] : ov.items()) {
    // A type name names the object's component, unless the object lacks one and
    // has a child of that name (a "CameraManager" object holding a CameraManager).
    if (reflect::Registry::Find(key) && (FindByTypeName(root, key) || !root->transform()->Find(key))) {
      Component* c = FindByTypeName(root, key);
      if (!c) ctx.Fail("override names component " + key + ", which the object does not have");
      reflect::Registry::ReadFields(c, value, ctx);
      continue;
    }
    // Otherwise a path to a child, whose value is again { "Type": { fields } }.
    Transform* t = root->transform()->Find(key);
    if (!t) ctx.Fail("override names \"" + key + "\", which is neither a component type nor a child");
    const std::string outer = ctx.objectPath;
    // Lengthened for the nested call so that its errors name the child, and put back for the next
    // key.
    ctx.objectPath = outer + "/" + key;
    ApplyOverrides(t->gameObject(), value, ctx);
    ctx.objectPath = outer;
  }
}

// The object is switched off before it gets a parent or components, so that joining an active
// parent does not wake it.
SceneObject* NewInactive(const std::string& name, Scene* scene, Transform* parent) {
  auto& w = World::Get();
  SceneObject* o = w.CreateObjectIn(name, scene);
  o->SetActive(false);
  if (parent) o->transform()->SetParent(parent, false);
  return o;
}

}  // namespace

namespace scene {

// Makes or clones the object first, then lays the node's own keys over it, ending with the
// overrides. Only a successful build restores ctx.objectPath; after a failure it still names the
// object being read, which NamingErrors needs for its message.
SceneObject* BuildNode(const Json& n, Scene* scene, Transform* parent, reflect::ReadContext& ctx, bool& activeOut) {
  if (!n.is_object()) ctx.Fail("expected an object node");
  const std::string outerPath = ctx.objectPath;
  // Checked before this node makes its object, so a misspelt key creates nothing here.
  if (const std::string* unknown = reflect::FindUnknownKey(n, kKnownKeys)) {
    const std::string& key = *unknown;
    {
      // Named after the object the key sits on, as far as the node names it.
      const auto name = n.find("name");
      const std::string own = name != n.end() && name->is_string() ? name->get<std::string>() : "";
      if (!own.empty()) ctx.objectPath = outerPath.empty() ? own : outerPath + "/" + own;
      ctx.field = key;
      reflect::FailUnknownKey(ctx, key, kKnownKeys);
    }
  }
  SceneObject* o = nullptr;
  if (auto it = n.find("template"); it != n.end()) {
    if (!it->is_string()) {
      ctx.field = "template";
      ctx.Fail("expected a template name");
    }
    const std::string tname = it->get<std::string>();
    ctx.field = "template";
    // Must come before the lookup: Find answers for a template still being built with its
    // unfinished root, and cloning that would copy half a tree instead of reporting the loop.
    for (auto& b : TheStore().building)
      if (b.name == tname) ctx.Fail("template \"" + tname + "\" includes itself: " + BuildingChain(tname));
    // Each template on the list holds a nested Find and BuildNode on the stack, so this bounds the
    // recursion even when no template repeats.
    if (TheStore().building.size() >= static_cast<size_t>(reflect::kMaxDataDepth))
      ctx.Fail("templates include one another more than " + std::to_string(reflect::kMaxDataDepth) +
               " levels deep: " + BuildingChain(tname));
    ctx.field.clear();
    SceneObject* t = Templates::Find(tname);
    ctx.field = "template";
    if (!t) ctx.Fail("missing template \"" + tname + "\"");
    // Depth counts the parent's levels and Height the template's: a parent at level 2 and a
    // template 3 levels high reach level 5. Tested before cloning, so a tree that is too deep is
    // never copied.
    if (Depth(parent) + Height(t) > reflect::kMaxDataDepth)
      ctx.Fail("objects nested more than " + std::to_string(reflect::kMaxDataDepth) + " levels deep");
    ctx.field.clear();
    bool tActive = true;
    o = CloneInactive(t, scene, parent, &tActive);
    // The template's own flag is the default; an "active" key further down replaces it.
    activeOut = tActive;
  } else {
    if (Depth(parent) + 1 > reflect::kMaxDataDepth)
      ctx.Fail("objects nested more than " + std::to_string(reflect::kMaxDataDepth) + " levels deep");
    o = NewInactive("GameObject", scene, parent);
    activeOut = true;
  }
  if (auto it = n.find("name"); it != n.end()) {
    if (!it->is_string()) {
      ctx.field = "name";
      ctx.Fail("expected a text");
    }
    o->name = it->get<std::string>();
  }
  // References inside a tree resolve from its root first.
  const bool ownsRoot = ctx.root == nullptr;
  // The first node built with a context becomes the root. It is set before the fields and children
  // are read, so that a reference back to this template finds the root, and BuildTemplate can
  // destroy it if the build fails.
  if (ownsRoot) ctx.root = o;
  ctx.objectPath = outerPath.empty() ? o->name : outerPath + "/" + o->name;
  if (auto it = n.find("tag"); it != n.end()) {
    if (!it->is_string()) {
      ctx.field = "tag";
      ctx.Fail("expected a text");
    }
    o->SetTag(it->get<std::string>());
  }
  if (auto it = n.find("layer"); it != n.end()) {
    ctx.field = "layer";
    if (it->is_number_integer()) {
      const int l = reflect::detail::WholeNumber<int>(*it, ctx);
      // Valid numbers run from 0 to Layers::Count - 1.
      if (l < 0 || l >= Layers::Count) ctx.Fail("layer number out of range");
      o->SetLayer(l);
    } else if (it->is_string()) {
      const int l = Layers::NameToLayer(it->get<std::string>());
      if (l < 0) ctx.Fail("unknown layer \"" + it->get<std::string>() + "\"");
      o->SetLayer(l);
    } else {
      ctx.Fail("expected a layer name or number");
    }
    ctx.field.clear();
  }
  if (auto it = n.find("active"); it != n.end()) {
    if (!it->is_boolean()) {
      ctx.field = "active";
      ctx.Fail("expected true or false");
    }
    activeOut = it->get<bool>();
  }
  // Comes after cloning, so the node's pose replaces the template's.
  ApplyPose(o, n, ctx);
  if (auto it = n.find("components"); it != n.end()) AddComponents(o, *it, ctx);
  if (auto it = n.find("children"); it != n.end()) {
    if (!it->is_array()) {
      ctx.field = "children";
      ctx.Fail("expected a list of objects");
    }
    for (auto& child : *it) {
      bool childActive = true;
      SceneObject* c = BuildNode(child, scene, o->transform(), ctx, childActive);
      c->SetActive(childActive);  // under an inactive root: no hooks yet
    }
  }
  // Comes last so that overrides can also reach the components and children this node has just
  // added.
  if (auto it = n.find("override"); it != n.end()) ApplyOverrides(o, *it, ctx);
  ctx.objectPath = outerPath;
  // Cleared so that the next tree read with this context starts with its own root. BuildTemplate
  // sets it again before it resolves references.
  if (ownsRoot) ctx.root = nullptr;
  return o;
}

namespace {
// First pass of a copy: builds the objects and components, notes original id to copy in remap and
// each component with its copy in pairs, but leaves the components' fields to CloneInactive. The
// caller has already created and named dst.
void CloneRec(const SceneObject* src, SceneObject* dst, std::unordered_map<int, SceneObject*>& remap,
              std::vector<std::pair<const Component*, Component*>>& pairs, Scene* scene) {
  remap[src->GetInstanceID()] = dst;
  dst->SetTag(src->tag());
  dst->SetLayer(src->layer());
  const Transform* st = src->transform();
  dst->transform()->SetLocalPosition(st->localPosition());
  dst->transform()->SetLocalRotation(st->localRotation());
  dst->transform()->SetLocalScale(st->localScale());
  for (auto& c : src->components()) {
    const reflect::TypeInfo* info = reflect::Registry::Of(c.get());
    // Without a registered create function no copy can be made; the component is skipped and gets
    // no entry in pairs, and the rest of the object is still copied.
    if (!info || !info->create) {
      log::Warning("copy of {}: a component of an unregistered type is left out", src->name);
      continue;
    }
    Component* nc = dst->AddComponent(info->create(), info->type);
    nc->SetEnabled(c->enabled());
    pairs.emplace_back(c.get(), nc);
  }
  for (const Transform* child : st->children()) {
    const SceneObject* sc = child->gameObject();
    SceneObject* dc = NewInactive(sc->name, scene, dst->transform());
    CloneRec(sc, dc, remap, pairs, scene);
    // The child's own flag is set once its subtree is in place; the copy's root is still inactive
    // above it.
    dc->SetActive(sc->activeSelf());
  }
}
}  // namespace

SceneObject* CloneInactive(const SceneObject* original, Scene* scene, Transform* parent, bool* activeOut) {
  auto& w = World::Get();
  // A null scene means the scene of the parent's root, or the active scene when there is no
  // parent. If that gives none either, a new "Untitled" scene is made and becomes the active one.
  if (!scene) scene = parent ? parent->root()->gameObject()->scene() : w.activeScene();
  if (!scene) {
    scene = w.CreateScene("Untitled");
    scene->isLoaded = true;
    w.SetActiveScene(scene);
  }
  SceneObject* root = NewInactive(original->name, scene, parent);
  std::unordered_map<int, SceneObject*> remap;
  std::vector<std::pair<const Component*, Component*>> pairs;
  CloneRec(original, root, remap, pairs, scene);
  reflect::ReadContext ctx;
  ctx.file = "copy of " + original->name;
  ctx.remap = &remap;
  // Second pass: runs only when the whole tree is in remap, so a field that points at an object
  // later in the tree can be mapped to its copy too.
  for (auto& [from, to] : pairs) {
    ctx.objectPath = to->gameObject()->transform()->Path();
    reflect::Registry::CopyFields(from, to, ctx);
  }
  // Takes the original's own flag, not whether its parents are active.
  if (activeOut) *activeOut = original->activeSelf();
  return root;
}

}  // namespace scene

// "$template" references in fields resolve through the store.
[[maybe_unused]] static const bool lookupInstalled = [] {
  reflect::SetTemplateLookup([](const std::string& name) { return Templates::Find(name); });
  return true;
}();

namespace {
// Builds a template's tree into the template store and registers it under its name.
SceneObject* BuildTemplate(const std::string& name, const Json& node, reflect::ReadContext& ctx) {
  auto& s = TheStore();
  BuildingGuard guard(name, ctx);
  // Each template has its own queue and empties it before BuildTemplate returns, so a template
  // that includes this one clones it with its references already resolved.
  std::vector<std::function<void()>> deferred;
  ctx.deferred = &deferred;
  bool active = true;
  SceneObject* o = nullptr;
  try {
    NamingErrors(ctx, [&] {
      o = scene::BuildNode(node, World::Get().templateScene(), nullptr, ctx, active);
      // Registered before its references resolve, so that a template may refer to itself.
      ctx.root = o;
      s.byName[name] = Ref<SceneObject>(o);
      for (auto& d : deferred) d();
    });
  } catch (...) {
    // A build that failed halfway leaves its root in ctx.root: that goes too.
    if (!o) o = ctx.root;
    if (o) World::Get().DestroyImmediate(o);
    // The name may already be registered if a queued reference was what failed, so it is taken out
    // and a later Find starts afresh. The rethrow keeps the original error.
    s.byName.erase(name);
    throw;
  }
  // Set last, after every field and reference is in place.
  o->SetActive(active);
  return o;
}
}  // namespace

// Returns null only when there is no such template; a file that exists but cannot be parsed or
// built throws from here.
SceneObject* Templates::Find(const std::string& name) {
  auto& s = TheStore();
  if (auto it = s.byName.find(name); it != s.byName.end()) {
    if (SceneObject* o = it->second.Get()) return o;
    s.byName.erase(it);
  }
  // A reference to a template that is still being built: its root as it is so far.
  for (auto& b : s.building)
    if (b.name == name) return b.ctx->root;
  // The name becomes part of a file path, so one holding ".." is refused. Names already in the
  // store were answered above and do not meet this test.
  if (name.empty() || name.find("..") != std::string::npos) return nullptr;
  // UI panels (data/ui/) are templates too, so that a template can place one as a child.
  std::string rel = "templates/" + name + ".json";
  // templates/ is tried first, so it wins when both folders hold the name.
  auto text = app::Resources::LoadText(rel);
  if (!text) {
    rel = "ui/" + name + ".json";
    text = app::Resources::LoadText(rel);
  }
  if (!text) return nullptr;
  Json node = reflect::ParseDataText(*text, rel);
  // A file without a "name" is called after its file name, even when it is itself an instance of
  // another template.
  if (node.is_object() && !node.contains("name")) node["name"] = name;
  reflect::ReadContext ctx;
  ctx.file = rel;
  return BuildTemplate(name, node, ctx);
}

SceneObject* Templates::Get(const std::string& name) {
  SceneObject* o = Find(name);
  if (!o) throw reflect::DataError("missing template \"" + name + "\" (no data/templates/" + name + ".json)");
  return o;
}

SceneObject* Templates::Register(const std::string& name, const Json& node) {
  auto& s = TheStore();
  reflect::ReadContext ctx;
  ctx.file = "template " + name;
  reflect::CheckDataDepth(node, ctx.file);
  // The old tree goes before the new node is built, so the two never stand under one name.
  if (auto it = s.byName.find(name); it != s.byName.end() && it->second)
    World::Get().DestroyImmediate(it->second.Get());
  Json n = node;
  // Unlike in Find, a node that instances another template is left unnamed here and so keeps that
  // template's name.
  if (n.is_object() && !n.contains("name") && !n.contains("template")) n["name"] = name;
  return BuildTemplate(name, n, ctx);
}

void Templates::Clear() { TheStore().byName.clear(); }

SceneObject* Instantiate(const SceneObject* original, Transform* parent) {
  bool active = true;
  SceneObject* o = scene::CloneInactive(original, nullptr, parent, &active);
  o->name = original->name + "(Clone)";
  o->SetActive(active);
  return o;
}

SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
  bool active = true;
  SceneObject* o = scene::CloneInactive(original, nullptr, parent, &active);
  o->name = original->name + "(Clone)";
  // The pose is set after parenting but before activation, so hooks that run on activation already
  // see it.
  o->transform()->SetPosition(position);
  o->transform()->SetRotation(rotation);
  o->SetActive(active);
  return o;
}

}  // namespace engine
