#pragma once
// The game's one front for turning values into JSON texts and back: profile
// values, camera configurations, road maps, loadouts and dialogues all pass here.
// The texts follow the object-graph serializer's conventions ("$type" tags,
// "$content" wrapping, "$id"/"$ref" for shared records).
#include "engine/json/Serializer.h"
#include "engine/log/Log.h"

#include <string>
#include <string_view>

class DorvoSerializier {
 public:
  // The compact text of a value declared as a plain object, so it names its type.
  template <class T> static std::string JSONSerialize(const T& obj) { return engine::json::Serialize(obj); }

  // Reads a text as a plain object: its type name and JSON form, or, for text
  // without type tags, nested maps, lists and values. An empty or malformed text,
  // or a "$type" naming no known type, throws std::runtime_error with the reason.
  static engine::json::Boxed JSONDeserialize(std::string_view str);

  // Reads a text as T. A parse failure throws (with the parser's message, such as
  // "No input"); data that does not fit T is logged and gives T's default.
  template <class T> static T JSONDeserialize(std::string_view str) {
    engine::json::Node n = engine::json::Parse(str);
    try {
      return engine::json::FromNode<T>(n);
    } catch (const engine::json::ConversionError& e) {
      engine::log::Warning("DorvoSerializier: {}", e.what());
      return T{};
    }
  }
};
