#pragma once
// Shortcuts for components, children and layers, and the pose copy between two
// matching object trees.
#include <cstdint>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"

class ExtensionMethods {
 public:
  // Null for a missing object and for an object without a live T.
  template <class T>
  static T* MyGetComponent(const engine::SceneObject* g) {
    return g ? g->GetComponent<T>() : nullptr;
  }
  // Detaches every child and destroys it at the end of the frame.
  static void DestroyChildrens(engine::Transform* t);
  // The layer counts modulo 32, as masks have 32 bits.
  static bool LayerInMask(std::uint32_t mask, int layer);
};

class Utils {
 public:
  // Local poses from `ethalon` onto `subject`, child by child: the child at the
  // same index when its name agrees, else the child of that name; children
  // without a match are skipped.
  static void CopyTransforms(const engine::Transform* ethalon, engine::Transform* subject);
};
