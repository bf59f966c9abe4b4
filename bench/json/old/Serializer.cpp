// The recursive reader and writer kept only for bench/json to measure against.
#include "bench/json/old/Serializer.h"

namespace old_json {
namespace {
// "System.Int32, mscorlib, Version=..." -> "System.Int32"
std::string_view BareName(std::string_view qualified) {
  // Only a comma outside every bracket ends the name, so "Name`2[[A, asm],[B, asm]], asm" keeps
  // its whole argument list and loses just the last part.
  int depth = 0;
  for (size_t i = 0; i < qualified.size(); ++i) {
    const char c = qualified[i];
    if (c == '[')
      ++depth;
    else if (c == ']')
      --depth;
    else if (c == ',' && depth == 0)
      return qualified.substr(0, i);
  }
  return qualified;
}

// The bracketed arguments of "Name`2[[A, asm],[B, asm]]".
bool GenericArgs(std::string_view name, std::string_view& base, std::vector<std::string_view>& args) {
  // The length test needs room for two opening and two closing brackets, so the two pairs cannot
  // overlap.
  const size_t open = name.find("[[");
  if (open == std::string_view::npos || name.size() < open + 4 || name.substr(name.size() - 2) != "]]") return false;
  base = name.substr(0, open);
  std::string_view inner = name.substr(open + 1, name.size() - open - 2);  // [A],[B]
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '[') {
      // Only the outermost bracket starts an argument. In "[A],[B[[C]]]" the deeper ones are just
      // counted, which gives "A" and "B[[C]]".
      if (depth++ == 0) start = i + 1;
    } else if (inner[i] == ']') {
      if (--depth == 0) args.push_back(inner.substr(start, i - start));
      if (depth < 0) return false;
    }
  }
  return depth == 0 && !args.empty();
}
}  // namespace

std::optional<TypeRegistry::Category> TypeRegistry::CategoryOf(std::string_view name) { return CategoryOf(name, 0); }

std::optional<TypeRegistry::Category> TypeRegistry::CategoryOf(std::string_view name, int depth) {
  // A stored type name is foreign text: nesting beyond any real type is refused
  // rather than followed down the stack.
  constexpr int kMaxNesting = 32;
  if (depth > kMaxNesting) return std::nullopt;
  // A registered name wins before its spelling is taken apart. "A[][]" then loses one "[]" per
  // call until the element type is found or refused.
  if (auto c = Lookup(name)) return c;
  if (name.size() > 2 && name.substr(name.size() - 2) == "[]") {
    if (CategoryOf(name.substr(0, name.size() - 2), depth + 1)) return Category::Collection;
    return std::nullopt;
  }
  std::string_view base;
  std::vector<std::string_view> args;
  if (!GenericArgs(name, base, args)) return std::nullopt;
  const bool known = (base == "System.Collections.Generic.List`1" && args.size() == 1) ||
                     (base == "System.Collections.Generic.Dictionary`2" && args.size() == 2);
  if (!known) return std::nullopt;
  // Arguments carry their assembly, which is cut off before the lookup. One unknown argument makes
  // the whole type unknown.
  for (auto a : args)
    if (!CategoryOf(BareName(a), depth + 1)) return std::nullopt;
  return Category::Collection;
}

bool TypeRegistry::Knows(std::string_view name) { return CategoryOf(name).has_value(); }

const Node& Content(const Node& n) {
  // The result refers into n, either to n itself or to its member, so it must not outlive n.
  if (n.isObject())
    if (const Node* c = n.Find("$content")) return *c;
  return n;
}

std::string_view TypeTag(const Node& n) {
  // The view points into the node's own text and dies with that member. A missing tag and one that
  // is not a string both give an empty view.
  if (n.isObject())
    if (const Node* t = n.Find("$type"); t && t->isString()) return t->asString();
  return {};
}

void Mismatch(const std::string& expected, const Node& got) {
  // Indexed by the value of Node::Kind, so the entries must follow the order of that enum.
  static const char* kinds[] = {"null",     "a boolean", "an integer", "a number",
                                "a number", "a text",    "a list",     "an object"};
  throw ConversionError(std::string(kinds[static_cast<int>(got.kind())]) + " where a " + expected + " was expected");
}

int Writer::Seen(const void* p, bool& first) {
  // emplace leaves an existing entry alone, so an address met again gets its first number back and
  // next_ does not move.
  auto [it, inserted] = ids_.emplace(p, next_);
  first = inserted;
  if (inserted) ++next_;
  return it->second;
}

Node WriteRecordBody(const RecordInfo& info, const void* self, Writer& w) {
  Node n = Node::Object();
  for (const MemberInfo& m : info.members) n.Add(m.name, m.write(self, w));
  return n;
}

void ReadRecordBody(const RecordInfo& info, void* self, const Node& n, Reader& r) {
  // The declared members drive the loop: extra ones in the text are ignored, and of duplicates
  // Find gives the first.
  for (const MemberInfo& m : info.members) {
    const Node* v = n.Find(m.name);
    if (!v) continue;  // a member the text does not hold keeps its default
    try {
      m.read(self, *v, r);
    } catch (const ConversionError& e) {
      // Each enclosing record puts its own name in front on the way out, so the message reads as a
      // path from the outermost member to the bad value.
      throw ConversionError(info.fullName + "." + m.name + ": " + e.what());
    }
  }
}

std::string GenericName(const std::string& name, std::initializer_list<std::string> qualifiedArgs) {
  std::string out = name + "[";
  bool first = true;
  for (const auto& a : qualifiedArgs) {
    if (!first) out += ",";
    first = false;
    out += "[" + a + "]";
  }
  return out + "]";
}

Boxed DeserializeObject(std::string_view text) {
  Node n = Parse(text);
  Boxed b;
  const std::string_view tag = TypeTag(n);
  if (tag.empty()) {
    // An enum written before it was declared carries an empty type name.
    const Node* c = n.isObject() && n.members().size() == 2 ? n.Find("$content") : nullptr;
    // Only an object of exactly these two members is unwrapped, and the type stays unset. Anything
    // else becomes the content whole.
    if (c && n.Find("$type") && n.Find("$type")->isString())
      b.content = *c;
    else
      b.content = std::move(n);
    return b;
  }
  if (!TypeRegistry::Knows(tag)) throw ConversionError("the type " + std::string(tag) + " is not known");
  // Copied before anything is removed from n, because tag is a view into the "$type" member erased
  // below.
  b.type = std::string(tag);
  if (const Node* c = n.Find("$content")) {
    b.content = *c;
  } else {
    // Without a "$content" wrapper the members sit beside the tag, so only the tag is taken out.
    n.Remove("$type");
    b.content = std::move(n);
  }
  return b;
}

}  // namespace old_json
