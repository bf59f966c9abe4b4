/*
 * Answers layer and tag questions about the other object, with neutral answers when it is null.
 */
#include "engine/physics/Collision.h"

#include "engine/object/SceneObject.h"

namespace engine {

int Collision::layer() const { return gameObject ? gameObject->layer() : -1; }

const std::string& Collision::tag() const {
  // Static, since the caller gets a reference to it.
  static const std::string none;
  return gameObject ? gameObject->tag() : none;
}

bool Collision::CompareTag(std::string_view t) const { return gameObject && gameObject->CompareTag(t); }

}  // namespace engine
