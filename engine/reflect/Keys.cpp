/*
 * Compares the keys of a JSON object with a reader's list and turns the first stranger into an
 * error. CheckKeys gets that key from FindUnknownKey and hands it to the FailUnknownKey overload
 * matching its location, a ReadContext or a file and place; both take their wording from
 * UnknownKeyMessage.
 */
#include "engine/reflect/Keys.h"

namespace engine::reflect {

std::string UnknownKeyMessage(std::string_view key, KeyList known, std::string_view kind) {
  std::string msg = "unknown ";
  if (!kind.empty()) {
    msg += kind;
    msg += ' ';
  }
  msg += "key \"";
  msg += key;
  msg += '"';
  if (!known.empty()) {
    msg += " (expected ";
    for (size_t i = 0; i < known.size(); ++i) {
      // Of three keys, the second follows ", " and the third " or "; of two, the second follows "
      // or ".
      if (i > 0) msg += i + 1 == known.size() ? " or " : ", ";
      msg += '"';
      msg += known[i];
      msg += '"';
    }
    msg += ')';
  }
  return msg;
}

const std::string* FindUnknownKey(const Json& object, KeyList known) {
  if (!object.is_object()) return nullptr;
  for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
    bool found = false;
    for (const char* k : known) found = found || key == k;
    // Points into the object itself, so the result lasts only while that object is alive and
    // unchanged.
    if (!found) return &key;
  }
  return nullptr;
}

void FailUnknownKey(const ReadContext& c, std::string_view key, KeyList known, std::string_view kind) {
  c.Fail(UnknownKeyMessage(key, known, kind));
}

void FailUnknownKey(const std::string& file, std::string_view where, std::string_view key, KeyList known,
                    std::string_view kind) {
  // Without a file name the message starts with "data".
  std::string msg = file.empty() ? std::string("data") : file;
  msg += ": ";
  if (!where.empty()) {
    msg += where;
    msg += ": ";
  }
  throw DataError(msg + UnknownKeyMessage(key, known, kind));
}

void CheckKeys(const Json& object, KeyList known, const ReadContext& c, std::string_view kind) {
  if (const std::string* key = FindUnknownKey(object, known)) FailUnknownKey(c, *key, known, kind);
}

void CheckKeys(const Json& object, KeyList known, const std::string& file, std::string_view where,
               std::string_view kind) {
  if (const std::string* key = FindUnknownKey(object, known)) FailUnknownKey(file, where, *key, known, kind);
}

}  // namespace engine::reflect
