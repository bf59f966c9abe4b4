/*
 * Parses JSON files for the animation code and keeps finished assets in one map for the whole
 * process, which Get in the header searches first and fills after a successful make.
 */
#include "engine/anim/Assets.h"

#include <map>

#include "engine/app/Application.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/DataFile.h"

namespace engine::anim {
namespace {
// The type is part of the key because Get casts the untyped pointer back to T: one path read as
// two types makes two entries.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>>& Cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
  return cache;
}
}  // namespace

Json Assets::ReadJson(const std::string& path) {
  auto text = app::Resources::LoadText(path);
  if (!text) throw reflect::DataError(path + ": no such file under data/");
  return reflect::ParseDataText(*text, path);
}

void Assets::Clear() { Cache().clear(); }

std::shared_ptr<const void> Assets::Find(std::type_index type, const std::string& path) {
  auto it = Cache().find({type, path});
  return it == Cache().end() ? nullptr : it->second;
}

void Assets::Store(std::type_index type, const std::string& path, std::shared_ptr<const void> asset) {
  Cache()[{type, path}] = std::move(asset);
}

}  // namespace engine::anim
