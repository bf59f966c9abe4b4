#pragma once
// Animation data under data/ (clips, controllers, skeletons), read once per path
// and shared by every animator that names it.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/reflect/Json.h"

namespace engine::anim {

class Assets {
 public:
  // The parsed JSON of a file under data/; a missing or unreadable file throws a
  // reflect::DataError naming it.
  static Json ReadJson(const std::string& path);

  template <class T>
  static std::shared_ptr<const T> Get(
      const std::string& path, const std::function<std::shared_ptr<const T>(const Json&, const std::string&)>& make) {
    if (auto hit = Find(typeid(T), path)) return std::static_pointer_cast<const T>(hit);
    auto made = make(ReadJson(path), path);
    Store(typeid(T), path, made);
    return made;
  }
  // Forgets every cached asset (tests that rewrite fixture files).
  static void Clear();

 private:
  static std::shared_ptr<const void> Find(std::type_index type, const std::string& path);
  static void Store(std::type_index type, const std::string& path, std::shared_ptr<const void> asset);
};

}  // namespace engine::anim
