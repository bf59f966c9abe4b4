#pragma once
// Reading a data file's text: the one way JSON from a file becomes a value.
// Every reader of data (scenes, templates, assets, animator controllers and
// clips, bindings, fonts, skins, sounds, materials, meshes, the replay file ...)
// parses through here, so each gets the same limits:
//  - nested no deeper than kMaxDataDepth, checked while parsing, so a damaged
//    file of thousands of levels is an error long before anything recursive
//    (copying, building objects) sees it;
//  - no key twice in one object (a second "mass" would otherwise replace the
//    first without a word);
//  - numbers that fit a double (1e999 is an error, not infinity).
#include <string>
#include <string_view>

#include "engine/reflect/Json.h"

namespace engine::reflect {

// Objects and lists inside one another, counted from the file's outermost value.
inline constexpr int kMaxDataDepth = 256;

// The parsed text; not valid JSON, nested too deep or a key twice in one object
// is a DataError naming the file (and, for a repeated key, the key and where).
Json ParseDataText(std::string_view text, const std::string& file);
// The same depth limit for JSON made in code (scenes and templates registered by
// tests and builders); walks the value without recursion.
void CheckDataDepth(const Json& value, const std::string& file);

}  // namespace engine::reflect
