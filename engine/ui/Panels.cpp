/*
 * Turns a panel name into a template and copies it under a parent. Load reads and parses the JSON
 * when Templates has nothing under that name, and Instantiate goes through Load, so the file need
 * not be loaded beforehand.
 */
#include "engine/ui/Panels.h"

#include <fstream>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/DataFile.h"
#include "engine/scene/Templates.h"

namespace engine::ui {

SceneObject* Panels::Load(const std::string& name) {
  if (SceneObject* t = Templates::Find(name)) return t;
  const std::string path = app::Application::DataPath() + "/ui/" + name + ".json";
  std::ifstream in(path);
  if (!in) throw reflect::DataError("ui/" + name + ".json: no such UI panel");
  std::stringstream s;
  s << in.rdbuf();
  const Json j = reflect::ParseDataText(s.str(), "ui/" + name + ".json");
  try {
    return Templates::Register(name, j);
  } catch (const reflect::DataError& e) {
    // The template reader names the object and the key; the file is ours to name.
    throw reflect::DataError("ui/" + name + ".json: " + e.what());
  }
}

SceneObject* Panels::Instantiate(const std::string& name, Transform* parent) {
  SceneObject* o = engine::Instantiate(Load(name), parent);
  // The copy takes the plain panel name, replacing whatever name it was created with.
  o->name = name;
  return o;
}

}  // namespace engine::ui
