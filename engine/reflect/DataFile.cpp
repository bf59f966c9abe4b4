#include "engine/reflect/DataFile.h"

#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"

namespace engine::reflect {
namespace {
std::string TooDeep(const std::string& file) {
  return file + ": nested more than " + std::to_string(kMaxDataDepth) + " levels deep";
}

// Builds the value as the library's own parser does, with two checks on the way:
// a container opened deeper than the limit, and a key its object already holds.
// Both are seen before anything is added, so nothing deep is ever built or copied.
class Builder {
 public:
  using Int = Json::number_integer_t;
  using Unsigned = Json::number_unsigned_t;
  using Float = Json::number_float_t;
  using String = Json::string_t;
  using Binary = Json::binary_t;

  Builder(Json& root, const std::string& file) : root_(root), file_(file) { open_.reserve(32); }

  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(Int v) { return Add(v); }
  bool number_unsigned(Unsigned v) { return Add(v); }
  bool number_float(Float v, const String&) { return Add(v); }
  bool string(String& v) { return Add(std::move(v)); }
  bool binary(Binary& v) { return Add(std::move(v)); }

  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(String& k) {
    auto& members = open_.back()->get_ref<Json::object_t&>();
    for (const auto& m : members)
      if (m.first == k) throw DataError(file_ + ": the key \"" + k + "\" appears twice in " + Where());
    // The key is the parser's to give away: moved in, not copied.
    members.Container::emplace_back(std::move(k), Json());
    member_ = &members.back().second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    throw DataError(file_ + ": not valid JSON: " + e.what());
  }

 private:
  template <class V>
  bool Add(V&& v) {
    Place(std::forward<V>(v));
    return true;
  }
  template <class V>
  Json* Place(V&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json& into = *open_.back();
    if (into.is_array()) {
      auto& items = into.get_ref<Json::array_t&>();
      items.emplace_back(std::forward<V>(v));
      return &items.back();
    }
    *member_ = Json(std::forward<V>(v));
    return member_;
  }
  bool Open(Json::value_t kind) {
    // The new container would be one level below every one still open.
    if (open_.size() >= static_cast<size_t>(kMaxDataDepth)) throw DataError(TooDeep(file_));
    open_.push_back(Place(kind));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  // The object being read, as a path of keys and list positions from the top.
  std::string Where() const {
    if (open_.size() == 1) return "the top-level object";
    std::string path;
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
      const Json& outer = *open_[i];
      // The open container inside it is always its last member or item.
      if (outer.is_object())
        path += "/" + outer.get_ref<const Json::object_t&>().back().first;
      else
        path += "/" + std::to_string(outer.size() - 1);
    }
    return "the object at " + path;
  }

  Json& root_;
  const std::string& file_;
  std::vector<Json*> open_;
  Json* member_ = nullptr;
};
}  // namespace

Json ParseDataText(std::string_view text, const std::string& file) {
  Json root;
  Builder builder(root, file);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {
    // Errors the parser raises itself rather than reporting (a size it cannot hold).
    throw DataError(file + ": not valid JSON: " + e.what());
  }
  return root;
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
