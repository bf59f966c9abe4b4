#include "engine/reflect/DataFile.h"

#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"

namespace engine::reflect {
namespace {
std::string TooDeep(const std::string& file) {
  return file + ": nested more than " + std::to_string(kMaxDataDepth) + " levels deep";
}
}  // namespace

Json ParseDataText(const std::string& text, const std::string& file) {
  // The callback sees each object and list as it opens, with the number of
  // containers around it; throwing there stops the parser before it goes deeper.
  auto depthGuard = [&file](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxDataDepth)
      throw DataError(TooDeep(file));
    return true;
  };
  try {
    return Json::parse(text, depthGuard);
  } catch (const Json::exception& e) {
    throw DataError(file + ": not valid JSON: " + e.what());
  }
}

void CheckDataDepth(const Json& value, const std::string& file) {
  std::vector<std::pair<const Json*, int>> open{{&value, 1}};
  while (!open.empty()) {
    auto [j, depth] = open.back();
    open.pop_back();
    if (!j->is_structured()) continue;
    if (depth > kMaxDataDepth) throw DataError(TooDeep(file));
    for (const Json& child : *j)
      if (child.is_structured()) open.emplace_back(&child, depth + 1);
  }
}

}  // namespace engine::reflect
