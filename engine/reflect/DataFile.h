#pragma once
// Reading a data file's text: JSON nested no deeper than kMaxDataDepth. The
// limit is checked while parsing, so a damaged file of thousands of levels is an
// error long before anything recursive (copying, building objects) sees it.
#include <string>

#include "engine/reflect/Json.h"

namespace engine::reflect {

// Objects and lists inside one another, counted from the file's outermost value.
inline constexpr int kMaxDataDepth = 256;

// The parsed text; not valid JSON, or nested too deep, is a DataError naming the file.
Json ParseDataText(const std::string& text, const std::string& file);
// The same limit for JSON made in code (scenes and templates registered by tests
// and builders); walks the value without recursion.
void CheckDataDepth(const Json& value, const std::string& file);

}  // namespace engine::reflect
