#pragma once
// UI panels described in data/ui/NAME.json: one object tree (the template
// format) with UI components and their data-bound events. A panel is
// registered as the template "NAME" on first use, so scenes can place it with
// { "template": "NAME" } as well.
#include <string>

#include "engine/object/SceneObject.h"

namespace engine::ui {

class Panels {
 public:
  // The panel's template; a missing or broken file is a DataError naming it.
  static SceneObject* Load(const std::string& name);
  // A copy of the panel under a parent (a canvas), active as its data says.
  static SceneObject* Instantiate(const std::string& name, Transform* parent);
};

}  // namespace engine::ui
