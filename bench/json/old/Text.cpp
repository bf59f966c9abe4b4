// The recursive reader and writer kept only for bench/json to measure against.
#include "bench/json/old/Text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace old_json {

// Kinds must match first, so Integer 1 differs from Double 1.0. NaN equals NaN here, which lets a
// tree holding one equal its copy. Objects compare member by member in order, so the same members
// in another order are unequal.
bool Node::operator==(const Node& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Bool:
    case Kind::Integer: return integer_ == o.integer_;
    case Kind::Float:
    case Kind::Double: return number_ == o.number_ || (std::isnan(number_) && std::isnan(o.number_));
    case Kind::String: return text_ == o.text_;
    case Kind::Array: return items_ == o.items_;
    case Kind::Object: return members_ == o.members_;
  }
  return false;
}

namespace {

void AppendNonFinite(std::string& out, double v) {
  // These are the same words Parser::Value accepts, so non-finite numbers can be read back.
  out += std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity";
}

void AppendNumberText(std::string& out, const char* text) {
  out += text;
  // %G writes a whole value without a point. "3" becomes "3.0", so Number reads it back as a
  // Double and not an Integer, while "1E+20" is left as it is.
  if (!std::strpbrk(text, ".eE")) out += ".0";
}

void AppendHex4(std::string& out, unsigned unit) {
  static const char* digits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

// Decodes one UTF-8 sequence; a malformed one yields U+FFFD and consumes one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // Checks the bounds too, so a sequence cut off by the end of the text matches no branch below
  // and keeps the replacement default.
  auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
  auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  char32_t cp = 0xFFFD;
  size_t len = 1;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | at(1);
    // Refuses overlong forms: C1 81 would decode to 0x41, which belongs in one byte.
    len = cp >= 0x80 ? 2 : 1;
    if (len == 1) cp = 0xFFFD;
  } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
    len = 3;
    // Below 0x800 the form is overlong, and D800 to DFFF are surrogate halves, which UTF-8 may not
    // carry.
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD, len = 1;
  } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    len = 4;
    if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD, len = 1;
  }
  // len is at least 1, even for a malformed byte. WriteString's loop relies on this to move
  // forward.
  i += len;
  return cp;
}

// The lead byte holds the top bits and each following byte six more: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string FormatDouble(double v) {
  std::string out;
  if (!std::isfinite(v)) {
    AppendNonFinite(out, v);
    return out;
  }
  char buf[40];
  // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 is written 0.3. The
  // longest result, with sign and exponent, fits the buffer easily.
  std::snprintf(buf, sizeof buf, "%.15G", v);
  AppendNumberText(out, buf);
  return out;
}

std::string FormatFloat(float v) {
  if (!std::isfinite(v)) return FormatDouble(v);
  // Rounded to the digits a float really holds, so 0.7f is written 0.7.
  char buf[40];
  // Widened directly, 0.7f would print as 0.699999988079071. Going through seven digits and back
  // gives the double nearest 0.7.
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
  return FormatDouble(std::strtod(buf, nullptr));
}

void WriteString(std::string& out, std::string_view s) {
  out += '"';
  // The header has no increment: the ASCII branch steps one byte, and NextCodePoint steps over a
  // whole sequence.
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      ++i;
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        // Other control characters go out raw, and StringValue takes them back the same way.
        default: out += c;
      }
      continue;
    }
    const char32_t cp = NextCodePoint(s, i);
    if (cp < 0x10000) {
      AppendHex4(out, static_cast<unsigned>(cp));
    } else {
      const char32_t v = cp - 0x10000;
      AppendHex4(out, static_cast<unsigned>(0xD800 + (v >> 10)));
      AppendHex4(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    }
  }
  out += '"';
}

// Calls itself once per nesting level, with all levels appending to the same string, so no partial
// texts are joined.
void WriteTo(std::string& out, const Node& n) {
  switch (n.kind()) {
    case Node::Kind::Null: out += "null"; break;
    case Node::Kind::Bool: out += n.asBool() ? "true" : "false"; break;
    case Node::Kind::Integer: out += std::to_string(n.asInteger()); break;
    // The value came from a float, so narrowing it again is exact.
    case Node::Kind::Float: out += FormatFloat(static_cast<float>(n.asDouble())); break;
    case Node::Kind::Double: out += FormatDouble(n.asDouble()); break;
    case Node::Kind::String: WriteString(out, n.asString()); break;
    case Node::Kind::Array: {
      out += '[';
      bool first = true;
      for (auto& item : n.items()) {
        if (!first) out += ',';
        first = false;
        WriteTo(out, item);
      }
      out += ']';
      break;
    }
    case Node::Kind::Object: {
      out += '{';
      bool first = true;
      for (auto& [k, v] : n.members()) {
        if (!first) out += ',';
        first = false;
        // Names are escaped like any other text and go out in the order they were added,
        // duplicates included.
        WriteString(out, k);
        out += ':';
        WriteTo(out, v);
      }
      out += '}';
      break;
    }
  }
}

std::string Write(const Node& node) {
  std::string out;
  WriteTo(out, node);
  return out;
}

namespace {

// Nesting deeper than this is refused rather than risking the stack.
constexpr int kMaxDepth = 256;

// Recursive descent over one cursor. Each method starts at pos_ and leaves it just past what it
// consumed, and any error leaves by a ParseError that carries the offset. The text is only viewed,
// so it must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  Node Document() {
    SkipBlanks();
    if (pos_ >= t_.size()) throw ParseError("No input");
    Node n = Value(0);
    SkipBlanks();
    // A document is one value: "1 2" is refused here.
    if (pos_ < t_.size()) Fail("Unexpected text after the value");
    return n;
  }

 private:
  [[noreturn]] void Fail(const char* what) const {
    throw ParseError(std::string(what) + " at offset " + std::to_string(pos_));
  }
  void SkipBlanks() {
    while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\n' || t_[pos_] == '\r')) ++pos_;
  }
  // Throws at the end of the text, so callers may use the character and step over it without a
  // bounds check.
  char Peek() {
    if (pos_ >= t_.size()) Fail("Unexpected end of input");
    return t_[pos_];
  }
  // Consumes the word only on a match and does not look at what follows. "trueish" yields true,
  // and the caller then stumbles on "ish".
  bool Word(std::string_view w) {
    if (t_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  Node Value(int depth) {
    // The root has depth 0, so values 256 levels below it are still read and the next level is
    // refused.
    if (depth > kMaxDepth) Fail("Nesting too deep");
    SkipBlanks();
    const char c = Peek();
    if (c == '{') return ObjectValue(depth);
    if (c == '[') return ArrayValue(depth);
    if (c == '"') return Node::String(StringValue());
    if (Word("true")) return Node::Bool(true);
    if (Word("false")) return Node::Bool(false);
    if (Word("null")) return Node();
    if (Word("NaN")) return Node::Double(std::nan(""));
    if (Word("Infinity")) return Node::Double(HUGE_VAL);
    // Must be tried before the number branch, which also starts at '-' and would fail on the
    // letter.
    if (Word("-Infinity")) return Node::Double(-HUGE_VAL);
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    Fail("Unexpected character");
  }

  Node ObjectValue(int depth) {
    ++pos_;
    Node n = Node::Object();
    SkipBlanks();
    // The empty object is settled before the loop. Inside it a name must follow every comma, so
    // {"a":1,} is refused.
    if (Peek() == '}') {
      ++pos_;
      return n;
    }
    for (;;) {
      SkipBlanks();
      if (Peek() != '"') Fail("Expected a member name");
      std::string key = StringValue();
      SkipBlanks();
      if (Peek() != ':') Fail("Expected ':'");
      ++pos_;
      // Duplicate names are all kept, and Node::Find later returns the first.
      n.Add(std::move(key), Value(depth + 1));
      SkipBlanks();
      const char c = Peek();
      ++pos_;
      if (c == '}') return n;
      if (c != ',') Fail("Expected ',' or '}'");
    }
  }

  Node ArrayValue(int depth) {
    ++pos_;
    Node n = Node::Array();
    SkipBlanks();
    if (Peek() == ']') {
      ++pos_;
      return n;
    }
    for (;;) {
      // A value must follow each comma, so the ']' in "[1,]" fails inside Value.
      n.Push(Value(depth + 1));
      SkipBlanks();
      const char c = Peek();
      ++pos_;
      if (c == ']') return n;
      if (c != ',') Fail("Expected ',' or ']'");
    }
  }

  unsigned Hex4() {
    // Checked once for all four digits, so the loop can index freely.
    if (pos_ + 4 > t_.size()) Fail("Unexpected end of input");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = t_[pos_++];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f') v |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= static_cast<unsigned>(h - 'A' + 10);
      else Fail("Invalid \\u escape");
    }
    return v;
  }

  std::string StringValue() {
    ++pos_;  // the opening quote
    std::string out;
    for (;;) {
      if (pos_ >= t_.size()) Fail("Unexpected end of input");
      const char c = t_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;  // raw control characters are the writer's own output
        continue;
      }
      if (pos_ >= t_.size()) Fail("Unexpected end of input");
      const char e = t_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'u': {
          unsigned u = Hex4();
          char32_t cp = u;
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (t_.substr(pos_, 2) == "\\u") {
              const size_t save = pos_;
              pos_ += 2;
              const unsigned lo = Hex4();
              if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00);
              } else {
                cp = 0xFFFD;
                pos_ = save;
              }
            } else {
              cp = 0xFFFD;
            }
          } else if (u >= 0xDC00 && u <= 0xDFFF) {
            // A low half with no high half before it. With this, no surrogate ever reaches
            // AppendUtf8.
            cp = 0xFFFD;
          }
          AppendUtf8(out, cp);
          break;
        }
        default: Fail("Invalid escape");
      }
    }
  }

  Node Number() {
    const size_t start = pos_;
    bool integral = true;
    if (t_[pos_] == '-') ++pos_;
    // Reports whether it moved at all, which is how "-", "1." and "1e" are refused. Leading zeros
    // pass, so "007" is 7.
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < t_.size() && t_[pos_] >= '0' && t_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (!digits()) Fail("Invalid number");
    if (pos_ < t_.size() && t_[pos_] == '.') {
      integral = false;
      ++pos_;
      if (!digits()) Fail("Invalid number");
    }
    if (pos_ < t_.size() && (t_[pos_] == 'e' || t_[pos_] == 'E')) {
      integral = false;
      ++pos_;
      if (pos_ < t_.size() && (t_[pos_] == '+' || t_[pos_] == '-')) ++pos_;
      if (!digits()) Fail("Invalid number");
    }
    // Copied because strtoll and strtod need a terminating null, which a view does not promise.
    const std::string text(t_.substr(start, pos_ - start));
    if (integral) {
      // strtoll sets errno only on failure, so an old value must be cleared first. An integer past
      // 64 bits, such as 9223372036854775808, fails the test and falls through to be read as a
      // Double.
      errno = 0;
      char* end = nullptr;
      const long long v = std::strtoll(text.c_str(), &end, 10);
      if (errno == 0) return Node::Integer(v);
    }
    return Node::Double(std::strtod(text.c_str(), nullptr));
  }

  std::string_view t_;
  // Never passes t_.size(), which the substr calls rely on, as they throw beyond the end.
  size_t pos_ = 0;
};

}  // namespace

Node Parse(std::string_view text) { return Parser(text).Document(); }

}  // namespace old_json
