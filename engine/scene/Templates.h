#pragma once
// Templates (object trees under data/templates/, found by name), building
// objects from data, and copying objects.
//
// An object node in data:
//   { "name": "Explosion", "tag": "Untagged", "layer": "Default", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "SphereCollider", "radius": 0.5, "enabled": true } ],
//     "children": [ ... ] }
// or a template instance with changes:
//   { "template": "Hero", "name": "Player", "position": [10, 0, 5],
//     "override": { "Player": { "MaxHealth": 200 }, "Body/Head": { "Renderer": { ... } } },
//     "components": [ ...added... ], "children": [ ...added... ] }
//
// A key a node does not know is an error, as is a template that includes
// itself, directly or through others (the error names the chain, "A -> B -> A"),
// and objects nested deeper than reflect::kMaxDataDepth levels, templates
// included. A template may refer to itself in a field ({"$template": "Shot"}):
// that is a reference, not an inclusion.
#include <string>
#include <vector>

#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

namespace engine {

class Templates {
 public:
  // The template object of that name (loaded from data/templates/NAME.json, or
  // else the UI panel data/ui/NAME.json, on first use), or null when there is none.
  static SceneObject* Find(const std::string& name);
  // The same, but a missing or broken template is a DataError.
  static SceneObject* Get(const std::string& name);
  // A template made in code (tests, code-side builders); replaces one of the same name.
  static SceneObject* Register(const std::string& name, const Json& node);
  static void Clear();
  // For a load done in pieces: the templates that building `name` would build
  // now, the ones it includes or refers to first and `name` last, each once;
  // empty when it is built already. Each file is read here and kept for its
  // Find. What cannot be read is left for Find to report.
  static std::vector<std::string> PendingBuilds(const std::string& name);
};

// Copies an object tree with its registered components' fields. The copy is
// named after the original with "(Clone)" appended.
SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* component, const Vector3& position, const Quaternion& rotation) {
  SceneObject* o = Instantiate(component->gameObject(), position, rotation);
  return o->GetComponent<T>();
}

namespace scene {
// Builds one node (and its children) into a scene or under a parent. The new
// root is left inactive so that every field is set before any hook runs;
// `activeOut` receives the node's own active flag. References are queued on
// ctx.deferred.
SceneObject* BuildNode(const Json& node, Scene* scene, Transform* parent, reflect::ReadContext& ctx, bool& activeOut);
// Copies without activating the copy's root; *activeOut gets the original's flag.
SceneObject* CloneInactive(const SceneObject* original, Scene* scene, Transform* parent, bool* activeOut);
}  // namespace scene

}  // namespace engine
