#pragma once
// A loaded scene: its name and its root objects.
#include <string>
#include <vector>

namespace engine {

class SceneObject;

struct Scene {
  int handle = 0;
  std::string name;
  bool isLoaded = false;
  std::vector<SceneObject*> roots;
  // Seconds of game time when the scene finished loading.
  double loadedAt = 0;
};

}  // namespace engine
