#include "core/SceneSingleton.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace scene_singleton_detail {

std::string FullTypeName(std::type_index type) {
  if (const auto* info = engine::reflect::Registry::Find(type)) return info->name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

engine::SceneObject* CreateHolder(const std::string& typeName) {
  // No blank between the name and the text: the line reads as the game has always logged it.
  engine::log::Error("{}is nothing", typeName);
  return engine::World::Get().CreateObject(typeName);
}

}  // namespace scene_singleton_detail
