#pragma once
// Reading a `--dump` file: an object by its path, a component by its type.
#include <string>

#include "engine/reflect/Json.h"

namespace testing_support {

inline const engine::Json* FindObject(const engine::Json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

inline const engine::Json* FindComponent(const engine::Json& object, const std::string& type) {
  for (const auto& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

}  // namespace testing_support
