/*
 * Gathers clip names for the credits by type and field name alone, without the component classes.
 * A live component is found in the world or in an object tree, and the registry writes its fields
 * out as JSON; for a scene that is not loaded, the component's record is taken from the parsed
 * scene data instead. Both routes end in CollectField, so they follow the same rules for what
 * counts as a clip. No state is kept between calls.
 */
#include "ui/MusicClipNames.h"

#include <filesystem>

#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Registry.h"

namespace MusicClipNames {

namespace {
// A type name the registry does not know matches nothing, so the searches below come back empty
// instead of failing.
bool Is(const engine::Component* c, std::string_view typeName) {
  const engine::reflect::TypeInfo* info = engine::reflect::Registry::Find(typeName);
  return info && info->isInstance && info->isInstance(c);
}

// A clip written as { "$asset": "sounds/x.wav" }: the clip's own name.
std::string NameOf(const engine::Json& ref) {
  if (!ref.is_object() || !ref.contains("$asset") || !ref["$asset"].is_string()) return {};
  const std::string path = ref["$asset"].get<std::string>();
  try {
    if (auto clip = engine::AudioClip::Load(path)) return clip->name;
  } catch (const std::exception&) {
    // A clip that cannot be loaded is still credited, by its file's name.
  }
  // Also reached when Load returns null without throwing: "sounds/x.wav" then gives "x".
  return std::filesystem::path(path).stem().string();
}

void Collect(const engine::Json& list, std::vector<std::string>& out) {
  if (!list.is_array()) return;
  // Order and duplicates are kept; an entry that is not an asset reference yields an empty name
  // and is dropped.
  for (const engine::Json& ref : list)
    if (std::string name = NameOf(ref); !name.empty()) out.push_back(std::move(name));
}

void CollectField(const engine::Json& fields, std::string_view field, std::string_view inner,
                  std::vector<std::string>& out) {
  if (!fields.is_object()) return;
  const auto it = fields.find(std::string(field));
  if (it == fields.end()) return;
  // Without an inner name the field is itself the clip list. With one, the lists of the records
  // are joined in order: records holding {a, b} and {c} give a, b, c.
  if (inner.empty()) {
    Collect(*it, out);
  } else if (it->is_array()) {
    for (const engine::Json& record : *it)
      if (record.is_object() && record.contains(std::string(inner))) Collect(record[std::string(inner)], out);
  }
}

// The first component object of that type in a scene's object list, at any depth.
const engine::Json* FindComponentData(const engine::Json& objects, std::string_view typeName) {
  // The result points into the given JSON, so it holds only while that document is alive and
  // unchanged.
  if (!objects.is_array()) return nullptr;
  for (const engine::Json& o : objects) {
    if (!o.is_object()) continue;
    // An object's own components come before its children, and its whole subtree before the next
    // sibling, so the first match is the first one depth-first.
    if (auto c = o.find("components"); c != o.end() && c->is_array())
      for (const engine::Json& comp : *c)
        if (comp.is_object() && comp.value("type", "") == typeName) return &comp;
    if (auto ch = o.find("children"); ch != o.end())
      if (const engine::Json* found = FindComponentData(*ch, typeName)) return found;
  }
  return nullptr;
}
}  // namespace

engine::Component* FindLive(std::string_view typeName) {
  engine::Component* found = nullptr;
  engine::World::Get().ForEachObject([&](engine::SceneObject* o) {
    // Once something is found, the rest of the walk falls through here, which keeps the first
    // match. Objects inactive in the hierarchy are passed over, unlike in FindIn.
    if (found || !o->activeInHierarchy()) return;
    std::vector<engine::Component*> all;
    o->GetComponents(all);
    for (engine::Component* c : all)
      if (Is(c, typeName)) {
        found = c;
        return;
      }
  });
  return found;
}

// Searches the root first, then each child's subtree in order. Activity is not checked, so parts
// that are switched off are found too.
engine::Component* FindIn(const engine::SceneObject& root, std::string_view typeName) {
  std::vector<engine::Component*> all;
  root.GetComponents(all);
  for (engine::Component* c : all)
    if (Is(c, typeName)) return c;
  const engine::Transform* t = root.transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (engine::Component* c = FindIn(*t->GetChild(i)->gameObject(), typeName)) return c;
  return nullptr;
}

std::string CurrentClip(const engine::Component& beside) {
  const auto* source = beside.GetComponent<engine::AudioSource>();
  return source && source->clip ? source->clip->name : std::string();
}

std::vector<std::string> ClipList(const engine::Component& c, std::string_view field, std::string_view inner) {
  std::vector<std::string> out;
  CollectField(engine::reflect::Registry::WriteFields(&c, {}), field, inner, out);
  return out;
}

std::vector<std::string> SceneClipList(const std::string& scene, std::string_view typeName, std::string_view field,
                                       std::string_view inner) {
  std::vector<std::string> out;
  const std::optional<std::string> text = engine::app::Resources::LoadText("scenes/" + scene + ".json");
  if (!text) {
    engine::log::Warning("Credits: no scene data 'scenes/{}.json' to read the {} clips from", scene, typeName);
    return out;
  }
  engine::Json root;
  try {
    root = engine::reflect::ParseDataText(*text, "scenes/" + scene + ".json");
  } catch (const engine::reflect::DataError& e) {
    engine::log::Warning("Credits: {}; its {} clips are not credited", e.what(), typeName);
    return out;
  }
  if (!root.is_object()) {
    engine::log::Warning("Credits: scenes/{}.json does not parse; its {} clips are not credited", scene, typeName);
    return out;
  }
  // The record's fields sit beside its "type", so it is passed whole. It points into root, which
  // must outlive this call.
  if (auto objects = root.find("objects"); objects != root.end())
    if (const engine::Json* data = FindComponentData(*objects, typeName)) CollectField(*data, field, inner, out);
  return out;
}

std::vector<std::string> CreditLines(const std::string& current, const std::vector<std::string>& playlist,
                                     const std::vector<std::string>& radio) {
  std::vector<std::string> lines;
  if (!current.empty()) lines.push_back(current);
  // Only repeats of the current clip are left out: current a, playlist {a, b} and radio {b, c}
  // give a, b, b, c.
  for (const auto* list : {&playlist, &radio})
    for (const std::string& name : *list)
      if (name != current) lines.push_back(name);
  return lines;
}

}  // namespace MusicClipNames
