/*
 * Holds the Node operations that walk a whole tree (copy, release, compare), the compact JSON
 * writer and the reader. They loop over work lists of pending nodes instead of recursing with the
 * tree's depth. WriteTo walks a tree and hands leaves to WriteScalar, which relies on the number
 * formatters and WriteString. Parse runs a one-use Parser whose position moves through the text
 * while Document puts each value straight into its final place in the tree. Malformed text ends in
 * a ParseError, whereas malformed UTF-8 is replaced when strings are written.
 */
#include "engine/json/Text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine::json {

// Copies the kind and the scalar fields but not the children, so the copy constructor can create
// an element first and fill it on a later round.
Node Node::Shallow() const {
  Node n(kind_);
  n.integer_ = integer_;
  n.number_ = number_;
  n.text_ = text_;
  return n;
}

// Each entry pairs a source node with its unfilled copy. For [[1],2] the first round makes an
// empty array and the 2, and queues only the inner array; the second round gives it the 1.
Node::Node(const Node& o) : kind_(o.kind_), integer_(o.integer_), number_(o.number_), text_(o.text_) {
  if (!o.HasChildren()) return;
  // Copied level by level: each copy's containers are reserved in full before
  // their elements are made, so the pointers kept here stay valid.
  std::vector<std::pair<const Node*, Node*>> open{{&o, this}};
  while (!open.empty()) {
    auto [from, to] = open.back();
    open.pop_back();
    to->items_.reserve(from->items_.size());
    for (const Node& item : from->items_) {
      to->items_.push_back(item.Shallow());
      if (item.HasChildren()) open.emplace_back(&item, &to->items_.back());
    }
    to->members_.reserve(from->members_.size());
    for (const auto& [k, v] : from->members_) {
      to->members_.emplace_back(k, v.Shallow());
      if (v.HasChildren()) open.emplace_back(&v, &to->members_.back().second);
    }
  }
}

Node& Node::operator=(const Node& o) {
  // The copy is complete before anything here changes, so a node can be assigned one of its own
  // descendants, and an exception while copying leaves the old value in place.
  if (this != &o) *this = Node(o);
  return *this;
}

void Node::ReleaseChildren() noexcept {
  // The first levels go as usual (it is quicker); below them every subtree that
  // has subtrees of its own is moved here before its parent dies, so that a
  // destructor only ever frees leaves and emptied nodes however deep the tree.
  constexpr int kRecursiveLevels = 64;
  // Nesting depth on the current thread. It stays raised during both clears, so a call made from
  // inside them sees the deeper level, and it is back to its old value afterwards.
  thread_local int level = 0;
  if (level < kRecursiveLevels) {
    ++level;
    items_.clear();
    members_.clear();
    --level;
    return;
  }
  std::vector<Node> pending;
  auto take = [&pending](Node& n) {
    for (Node& item : n.items_)
      if (item.HasChildren()) pending.push_back(std::move(item));
    for (auto& m : n.members_)
      if (m.second.HasChildren()) pending.push_back(std::move(m.second));
  };
  // What stays behind in this node is leaves and moved-from elements, which its own containers
  // then free without going deep.
  take(*this);
  while (!pending.empty()) {
    // Moved out before the pop and before take, because take pushes into pending and may
    // reallocate it. At the end of the round n dies with its deeper subtrees already moved away.
    Node n = std::move(pending.back());
    pending.pop_back();
    take(n);
  }
}

// Compares only the field that the kind uses. Containers count as equal here because operator==
// checks their children itself.
static bool SameScalar(Node::Kind kind, std::int64_t ia, double na, const std::string& ta, std::int64_t ib, double nb,
                       const std::string& tb) {
  switch (kind) {
    case Node::Kind::Null:
    case Node::Kind::Array:
    case Node::Kind::Object: return true;
    case Node::Kind::Bool:
    case Node::Kind::Integer: return ia == ib;
    case Node::Kind::Float:
    // NaN differs from itself under ==, so the extra test is what lets a tree holding NaN equal
    // its own copy.
    case Node::Kind::Double: return na == nb || (std::isnan(na) && std::isnan(nb));
    case Node::Kind::String: return ta == tb;
  }
  return false;
}

// Compares pairs of nodes from a work list and stops at the first difference. Kinds must match, so
// Integer 1 is not equal to Double 1.0, and member order counts: {"a":1,"b":2} differs from
// {"b":2,"a":1}.
bool Node::operator==(const Node& o) const {
  std::vector<std::pair<const Node*, const Node*>> open{{this, &o}};
  while (!open.empty()) {
    auto [a, b] = open.back();
    open.pop_back();
    if (a->kind_ != b->kind_ ||
        !SameScalar(a->kind_, a->integer_, a->number_, a->text_, b->integer_, b->number_, b->text_))
      return false;
    if (a->kind_ == Kind::Array) {
      // The sizes must agree before the loop, which indexes both sides by the count of one.
      if (a->items_.size() != b->items_.size()) return false;
      for (size_t i = 0; i < a->items_.size(); ++i) open.emplace_back(&a->items_[i], &b->items_[i]);
    } else if (a->kind_ == Kind::Object) {
      if (a->members_.size() != b->members_.size()) return false;
      for (size_t i = 0; i < a->members_.size(); ++i) {
        if (a->members_[i].first != b->members_[i].first) return false;
        open.emplace_back(&a->members_[i].second, &b->members_[i].second);
      }
    }
  }
  return true;
}

namespace {

void AppendNonFinite(std::string& out, double v) {
  out += std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity";
}

// The suffix keeps the value a Double when it is read back, since Number turns plain digits into
// an Integer: "5" becomes "5.0", while "1E+20" stays as it is.
void AppendNumberText(std::string& out, const char* text) {
  out += text;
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
  // Checks the bounds before the byte, and at() is used only after cont() has passed for the same
  // offset. A sequence cut off by the end of the string therefore ends up as U+FFFD.
  auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
  auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  char32_t cp = 0xFFFD;
  size_t len = 1;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | at(1);
    // A result below 0x80 is an overlong form of an ASCII character and is refused: C1 BF would
    // decode to 0x7F.
    len = cp >= 0x80 ? 2 : 1;
    if (len == 1) cp = 0xFFFD;
  } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
    len = 3;
    // Refuses overlong forms and encoded surrogates. ED A0 80 would give 0xD800; only its first
    // byte is consumed, and the two left over yield a U+FFFD each on the following calls.
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD, len = 1;
  } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    len = 4;
    // Refuses overlong forms and values past the last code point, such as F4 90 80 80, which would
    // give 0x110000.
    if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD, len = 1;
  }
  i += len;
  return cp;
}

// Picks the shortest form by range: U+20AC takes three bytes, E2 82 AC. Surrogates are not checked
// here; StringValue has already combined or replaced them.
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
  // With 15 digits some doubles do not read back exactly: the sum 0.1 + 0.2 is written as 0.3.
  std::snprintf(buf, sizeof buf, "%.15G", v);
  AppendNumberText(out, buf);
  return out;
}

std::string FormatFloat(float v) {
  if (!std::isfinite(v)) return FormatDouble(v);
  // Rounded to the digits a float really holds, so 0.7f is written 0.7.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
  // Going back through a double leaves the layout to FormatDouble. 12345678 prints here as
  // 1.234568E+07, reads as 12345680 and is written 12345680.0 without an exponent.
  return FormatDouble(std::strtod(buf, nullptr));
}

// Appends the quoted string to out. ASCII goes byte by byte, and control characters without a case
// below are written raw, which StringValue accepts. Other bytes are decoded to code points;
// NextCodePoint moves i on by at least one byte, so the loop ends on malformed input too.
void WriteString(std::string& out, std::string_view s) {
  out += '"';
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

namespace {
void WriteScalar(std::string& out, const Node& n) {
  switch (n.kind()) {
    case Node::Kind::Null: out += "null"; break;
    case Node::Kind::Bool: out += n.asBool() ? "true" : "false"; break;
    case Node::Kind::Integer: out += std::to_string(n.asInteger()); break;
    case Node::Kind::Float: out += FormatFloat(static_cast<float>(n.asDouble())); break;
    case Node::Kind::Double: out += FormatDouble(n.asDouble()); break;
    case Node::Kind::String: WriteString(out, n.asString()); break;
    // WriteTo writes containers itself and sends only leaves here, so these cases add nothing.
    case Node::Kind::Array:
    case Node::Kind::Object: break;
  }
}
}  // namespace

// Each outer round writes one leaf or opening bracket, then the inner loop finds the next value.
// For {"a":[1]} the rounds append {"a": then [ then 1]}. Text already in out is kept.
void WriteTo(std::string& out, const Node& root) {
  // The containers being written, each with the position of its next element.
  struct Open {
    const Node* node;
    size_t next;
  };
  std::vector<Open> open;
  const Node* n = &root;
  for (;;) {
    if (n->isArray() || n->isObject()) {
      out += n->isArray() ? '[' : '{';
      open.push_back({n, 0});
    } else {
      WriteScalar(out, *n);
    }
    // The next value to write, closing every container that is done.
    n = nullptr;
    while (!open.empty() && !n) {
      Open& top = open.back();
      const size_t count = top.node->isArray() ? top.node->items().size() : top.node->members().size();
      // An empty container meets this at once, with 0 == 0, and is written as [] or {}.
      if (top.next == count) {
        out += top.node->isArray() ? ']' : '}';
        open.pop_back();
        continue;
      }
      if (top.next > 0) out += ',';
      if (top.node->isArray()) {
        n = &top.node->items()[top.next];
      } else {
        const Node::Member& m = top.node->members()[top.next];
        WriteString(out, m.first);
        out += ':';
        n = &m.second;
      }
      // Advanced before the child is written, so that when the child closes, this container goes
      // on with the following element.
      ++top.next;
    }
    // No next value means the stack is empty, so the root has been written in full.
    if (!n) return;
  }
}

std::string Write(const Node& node) {
  std::string out;
  WriteTo(out, node);
  return out;
}

namespace {

// Reads with an explicit stack of the open containers, so that any depth reads
// (the object graph of a long chain of records nests a few levels per record).
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  Node Document() {
    SkipBlanks();
    // Text made only of blanks ends here as well, since they have just been skipped.
    if (pos_ >= t_.size()) throw ParseError("No input");
    Node root;
    // Open containers: each is the last element of the one below it, and gains
    // no sibling until it is closed, so the pointers stay valid.
    std::vector<Node*> open;
    std::string key;  // the next member's name, in an object
    // Moves a value into its place: the root, or the innermost open container.
    auto place = [&](Node&& v) -> Node& {
      // Reached once per document: the loop ends as soon as a value is complete with no container
      // open.
      if (open.empty()) return root = std::move(v);
      Node& into = *open.back();
      if (into.isArray()) return into.items().emplace_back(std::move(v));
      // Members are appended in reading order, and a repeated name adds another member instead of
      // replacing the first.
      return into.members().emplace_back(std::move(key), std::move(v)).second;
    };
    for (;;) {
      SkipBlanks();
      const char c = Peek();
      if (c == '{' || c == '[') {
        ++pos_;
        // The container goes into the tree while still empty, and its children are then added to
        // it there, so nothing is moved when it closes.
        Node& made = place(c == '{' ? Node::Object() : Node::Array());
        SkipBlanks();
        if (Peek() != (c == '{' ? '}' : ']')) {
          open.push_back(&made);
          // A member's name is read ahead, here and after each comma, so that key is ready when
          // the next round places the value.
          if (c == '{') key = MemberName();
          continue;
        }
        ++pos_;
      } else {
        place(Scalar(c));
      }
      // The value is complete: close what ends here and find the next place.
      bool more = false;
      // One value can end several containers: after the 1 in [[1]] both brackets are consumed
      // here. A comma stops the loop, and a closing bracket must match the innermost container.
      while (!open.empty()) {
        Node& top = *open.back();
        SkipBlanks();
        const char d = Peek();
        ++pos_;
        if (d == ',') {
          if (top.isObject()) key = MemberName();
          more = true;
          break;
        }
        if (d != (top.isArray() ? ']' : '}')) Fail(top.isArray() ? "Expected ',' or ']'" : "Expected ',' or '}'");
        open.pop_back();
      }
      if (!more) break;
    }
    SkipBlanks();
    if (pos_ < t_.size()) Fail("Unexpected text after the value");
    return root;
  }

 private:
  // Being noreturn lets Scalar end in a call to it without returning a value.
  [[noreturn]] void Fail(const char* what) const {
    throw ParseError(std::string(what) + " at offset " + std::to_string(pos_));
  }
  void SkipBlanks() {
    while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\n' || t_[pos_] == '\r')) ++pos_;
  }
  char Peek() {
    if (pos_ >= t_.size()) Fail("Unexpected end of input");
    return t_[pos_];
  }
  // Compares a prefix only. In "truex" the word true is taken, and Document then refuses the x
  // because it expects a comma, a closing bracket or the end.
  bool Word(std::string_view w) {
    if (t_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  // A member's name and the ':' after it.
  std::string MemberName() {
    SkipBlanks();
    if (Peek() != '"') Fail("Expected a member name");
    std::string name = StringValue();
    SkipBlanks();
    if (Peek() != ':') Fail("Expected ':'");
    ++pos_;
    return name;
  }

  // Receives the character at pos_, which is not yet consumed. No branch makes a Float, so a
  // written Float reads back as a Double and no longer equals the original under operator==.
  Node Scalar(char c) {
    if (c == '"') return Node::String(StringValue());
    if (Word("true")) return Node::Bool(true);
    if (Word("false")) return Node::Bool(false);
    if (Word("null")) return Node();
    if (Word("NaN")) return Node::Double(std::nan(""));
    if (Word("Infinity")) return Node::Double(HUGE_VAL);
    // Has to come before the number test, which would take the minus sign and then fail for lack
    // of digits.
    if (Word("-Infinity")) return Node::Double(-HUGE_VAL);
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    Fail("Unexpected character");
  }

  unsigned Hex4() {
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

  // Starts on the opening quote and ends past the closing one. Bytes outside escapes are copied
  // unchanged, with no check that they form valid UTF-8.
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
                // Joins a surrogate pair: d83d and de00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00);
              } else {
                cp = 0xFFFD;
                pos_ = save;
              }
            } else {
              cp = 0xFFFD;
            }
          } else if (u >= 0xDC00 && u <= 0xDFFF) {
            cp = 0xFFFD;
          }
          AppendUtf8(out, cp);
          break;
        }
        default: Fail("Invalid escape");
      }
    }
  }

  // Scans the extent of the number first and converts afterwards. A fraction or an exponent makes
  // it a Double even when its value is whole, so 5.0 does not become an Integer.
  Node Number() {
    const size_t start = pos_;
    bool integral = true;
    if (t_[pos_] == '-') ++pos_;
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
    // The C conversion functions need a terminated string, which a piece of the view is not.
    const std::string text(t_.substr(start, pos_ - start));
    if (integral) {
      // strtoll reports overflow through errno but does not reset it on success. An integer out of
      // range, such as 9223372036854775808, falls through and becomes a Double.
      errno = 0;
      char* end = nullptr;
      const long long v = std::strtoll(text.c_str(), &end, 10);
      if (errno == 0) return Node::Integer(v);
    }
    return Node::Double(std::strtod(text.c_str(), nullptr));
  }

  std::string_view t_;
  size_t pos_ = 0;
};

}  // namespace

Node Parse(std::string_view text) { return Parser(text).Document(); }

}  // namespace engine::json
