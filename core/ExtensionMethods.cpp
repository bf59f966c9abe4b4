/*
 * Empties a transform of its children, tests a layer against a bit mask, and copies local poses
 * down two trees matched by name.
 */
#include "core/ExtensionMethods.h"

#include "engine/object/World.h"

void ExtensionMethods::DestroyChildrens(engine::Transform* t) {
  if (!t) return;
  while (t->childCount() > 0) {
    engine::Transform* child = t->GetChild(0);
    // Destruction waits for the end of the frame, so detaching is what lowers childCount and lets
    // the loop end.
    child->SetParent(nullptr);
    engine::World::Destroy(child->gameObject());
  }
}

bool ExtensionMethods::LayerInMask(std::uint32_t mask, int layer) {
  // The second modulo brings negative layers into 0..31: -1 becomes 31, and 33 becomes 1.
  const int bit = ((layer % 32) + 32) % 32;
  return (mask >> bit) & 1u;
}

void Utils::CopyTransforms(const engine::Transform* ethalon, engine::Transform* subject) {
  if (!ethalon || !subject) return;
  subject->SetLocalPosition(ethalon->localPosition());
  subject->SetLocalRotation(ethalon->localRotation());
  subject->SetLocalScale(ethalon->localScale());
  for (int i = 0; i < ethalon->childCount(); ++i) {
    const engine::Transform* from = ethalon->GetChild(i);
    engine::Transform* to = nullptr;
    // Trying the same index first pairs siblings that share a name in order, where a search by
    // name would always find the first.
    if (i < subject->childCount() && subject->GetChild(i)->gameObject()->name == from->gameObject()->name)
      to = subject->GetChild(i);
    else
      for (engine::Transform* c : subject->children())
        if (c->gameObject()->name == from->gameObject()->name) {
          to = c;
          break;
        }
    if (to) CopyTransforms(from, to);
  }
}
