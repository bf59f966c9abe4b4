#pragma once
// A loaded scene: its name and its root objects.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

struct Scene {
  static constexpr size_t kNotTearingDown = static_cast<size_t>(-1);
  int handle = 0;
  std::string name;
  bool isLoaded = false;
  // In hierarchy order. While the world destroys the scene's roots one after
  // another, a destroyed root leaves a null here until the pass ends.
  std::vector<SceneObject*> roots;
  // During that pass: where the next root to go is looked for.
  size_t teardownFrom = kNotTearingDown;
  // Seconds of game time when the scene finished loading.
  double loadedAt = 0;
};

}  // namespace engine
