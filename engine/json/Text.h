#pragma once
// JSON text: the compact writer whose output the profile store keeps byte for
// byte, and a reader that accepts everything the writer produces.
//
// Writer: no blanks; integers in decimal; a single float rounded to 7
// significant digits and a double to 15, exponent form for very large or small
// values, ".0" appended when neither ".", "e" nor "E" appears; strings escape
// '"' and '\' with a backslash, bell, backspace, form feed, line feed, carriage
// return, tab and NUL as \a \b \f \n \r \t \0, and every character above 127 as
// \uXXXX in lower-case hex (surrogate pairs above U+FFFF).
//
// Reader: standard JSON plus the writer's \a and \0 escapes and raw control
// characters inside strings; unpaired surrogates become U+FFFD. Both work on
// explicit stacks and take any depth: the object graph of a chain of records
// nests a few levels for each record. (The data files under data/ have their
// own reader, engine/reflect/DataFile.h, with its depth limit.)
#include "engine/json/Node.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::json {

class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Write(const Node& node);
void WriteTo(std::string& out, const Node& node);
std::string FormatFloat(float v);
std::string FormatDouble(double v);
void WriteString(std::string& out, std::string_view utf8);

// Throws ParseError ("No input" for an empty text) with the offset of the fault.
Node Parse(std::string_view text);

}  // namespace engine::json
