#pragma once
// Marks an object and its children for the navigation bake: the area their
// colliders walk as, or that they stay out of the bake.
#include <string>

#include "engine/object/Component.h"

namespace engine {

class NavMeshModifier : public Component {
 public:
  std::string area = "Walkable";
  bool ignoreFromBuild = false;
};

}  // namespace engine
