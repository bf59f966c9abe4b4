#pragma once
// The one check of unknown keys for every data reader. A key the reader does
// not know is a mistake in the file (a misspelt "mass" would otherwise leave the
// default in place without a word), and every reader reports it in one form,
// naming the file and the key:
//   <file>: <where>: unknown key "postwrap" (expected "keys", "prewrap" or "postwrap")
// with the kind of object when the reader names it ("unknown state key ...").
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/reflect/Codec.h"
#include "engine/reflect/Json.h"

namespace engine::reflect {

using KeyList = std::span<const char* const>;
inline KeyList Keys(std::initializer_list<const char*> keys) { return {keys.begin(), keys.size()}; }

// unknown [kind ]key "key"[ (expected "a", "b" or "c")]
std::string UnknownKeyMessage(std::string_view key, KeyList known = {}, std::string_view kind = {});
// The first key of an object that `known` does not hold; null when all are known
// (or the value is no object).
const std::string* FindUnknownKey(const Json& object, KeyList known);

// A DataError through the context, which names the file, object and field.
[[noreturn]] void FailUnknownKey(const ReadContext& c, std::string_view key, KeyList known = {},
                                 std::string_view kind = {});
// A DataError "<file>: <where>: unknown key ..." (`where` may be empty).
[[noreturn]] void FailUnknownKey(const std::string& file, std::string_view where, std::string_view key,
                                 KeyList known = {}, std::string_view kind = {});

// Every key of `object` is one of `known`, or the DataError above.
void CheckKeys(const Json& object, KeyList known, const ReadContext& c, std::string_view kind = {});
void CheckKeys(const Json& object, KeyList known, const std::string& file, std::string_view where,
               std::string_view kind = {});

}  // namespace engine::reflect
