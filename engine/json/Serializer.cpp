/*
 * Recognises stored type names, writes and reads the bodies of records, and turns tagged text into
 * a typed box. Writing pushes frames that StepRecord advances one member at a time. Reading goes
 * through Reader::ReadRecord, which reads a body in place or queues it; Finish then drains the
 * queue and fills the forward references, while Abandon takes a failed read apart. Both finish
 * with EndRun, which clears the state of that read. Data that does not fit is reported by throwing
 * ConversionError.
 */
#include "engine/json/Serializer.h"

namespace engine::json {
namespace {
// "System.Int32, mscorlib, Version=..." -> "System.Int32"
std::string_view BareName(std::string_view qualified) {
  // Only a comma outside all brackets ends the name; those inside belong to the generic arguments.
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
  const size_t open = name.find("[[");
  if (open == std::string_view::npos || name.size() < open + 4 || name.substr(name.size() - 2) != "]]") return false;
  base = name.substr(0, open);
  // Drops the outermost pair of brackets. Depth then separates the arguments, so a generic type
  // nested in one stays whole, and each argument keeps its assembly part.
  std::string_view inner = name.substr(open + 1, name.size() - open - 2);  // [A],[B]
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '[') {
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

// Tries the registered names, then the array form, then the two known generics. "System.Int32[]"
// loses its "[]", System.Int32 is found, and the answer is Collection. An unknown element or
// argument makes the whole name unknown.
std::optional<TypeRegistry::Category> TypeRegistry::CategoryOf(std::string_view name, int depth) {
  // A stored type name is foreign text: nesting beyond any real type is refused
  // rather than followed down the stack.
  constexpr int kMaxNesting = 32;
  if (depth > kMaxNesting) return std::nullopt;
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
  for (auto a : args)
    if (!CategoryOf(BareName(a), depth + 1)) return std::nullopt;
  return Category::Collection;
}

bool TypeRegistry::Knows(std::string_view name) { return CategoryOf(name).has_value(); }

const Node& Content(const Node& n) {
  if (n.isObject())
    if (const Node* c = n.Find("$content")) return *c;
  return n;
}

std::string_view TypeTag(const Node& n) {
  if (n.isObject())
    if (const Node* t = n.Find("$type"); t && t->isString()) return t->asString();
  return {};
}

void Mismatch(const std::string& expected, const Node& got) {
  // Indexed by the node's kind, so the order must follow that enum.
  static const char* kinds[] = {"null",     "a boolean", "an integer", "a number",
                                "a number", "a text",    "a list",     "an object"};
  throw ConversionError(std::string(kinds[static_cast<int>(got.kind())]) + " where a " + expected + " was expected");
}

// Returns the number whether the pointer is new or not; first tells which. With next_ at 3, a new
// pointer gets 3 and next_ becomes 4; meeting it again gives 3 and leaves next_ alone.
int Writer::Seen(const void* p, bool& first) {
  auto [it, inserted] = ids_.emplace(p, next_);
  first = inserted;
  if (inserted) ++next_;
  return it->second;
}

namespace {
void StepRecord(Writer::Frame& f, Writer& w) {
  const auto& info = *static_cast<const RecordInfo*>(f.info);
  if (f.next == info.members.size()) {
    w.Pop();
    return;
  }
  // The index moves on before the write, which may push a frame and so move the stack that f lives
  // in.
  const MemberInfo& m = info.members[f.next++];
  m.write(f.value, w, f.into->Add(m.name, Node()));
}
}  // namespace

void PushRecordBody(const RecordInfo& info, const void* self, Writer& w, Node& into) {
  into.members().reserve(into.members().size() + info.members.size());
  if (!info.members.empty()) w.Push({&StepRecord, self, &info, &into});
}

Node WriteRecordBody(const RecordInfo& info, const void* self, Writer& w) {
  Node n = Node::Object();
  // Taken before the push, so Run stops at the frames the caller already had.
  const std::size_t base = w.depth();
  PushRecordBody(info, self, w, n);
  w.Run(base);
  return n;
}

void ReadRecordBody(const RecordInfo& info, void* self, const Node& n, Reader& r) { r.ReadRecord(info, self, n, false); }

void RefToValue(const std::string& typeName) {
  throw ConversionError("a \"$ref\" where a " + typeName +
                        " is held by value: only a shared record can be referred to (or be part of a cycle)");
}

void Reader::Register(const std::string& id, std::shared_ptr<void> p, std::type_index type) {
  if (!shared_.try_emplace(id, std::move(p), type).second)
    throw ConversionError("\"$id\": \"" + id + "\" is given to two records");
}

void Reader::ReadRecord(const RecordInfo& info, void* self, const Node& n, bool shared) {
  if (!running_) {
    Run([&] { Body(info, self, n); });
    return;
  }
  // Saves which member of which record is being read, so that Path can still name the spot when a
  // queued body fails later.
  places_.push_back({current_, record_, member_});
  const int place = static_cast<int>(places_.size()) - 1;
  if (!shared && inline_ < kInlineDepth) {
    const int outer = current_;
    const RecordInfo* record = record_;
    const std::string* member = member_;
    current_ = place;
    ++inline_;
    Body(info, self, n);  // an error passes up through the member reading it
    // An error skips this restoring; EndRun resets the same fields when the read is abandoned.
    --inline_;
    current_ = outer;
    record_ = record;
    member_ = member;
    return;
  }
  tasks_.push_back({&info, self, &n, place});
  if (tasks_.size() > peak_) peak_ = tasks_.size();
}

void Reader::Body(const RecordInfo& info, void* self, const Node& n) {
  record_ = &info;
  for (const MemberInfo& m : info.members) {
    const Node* v = n.Find(m.name);
    if (!v) continue;  // a member the text does not hold keeps its default
    member_ = &m.name;
    try {
      m.read(self, *v, *this);
    } catch (const ConversionError& e) {
      throw ConversionError(info.fullName + "." + m.name + ": " + e.what());
    }
  }
}

// Follows the parents outwards, then prints in reverse. A chain of 10 shows the outer 4, "(2
// records further in): " and the inner 4; a chain of 8 or fewer is shown whole.
std::string Reader::Path(int place) const {
  std::vector<int> chain;
  for (int p = place; p >= 0; p = places_[static_cast<size_t>(p)].parent) chain.push_back(p);
  // Outermost first; a long chain shows its two ends.
  constexpr size_t kEnds = 4;
  std::string out;
  for (size_t i = chain.size(); i-- > 0;) {
    const size_t fromTop = chain.size() - 1 - i;
    if (chain.size() > 2 * kEnds && fromTop == kEnds) {
      out += '(';
      out += std::to_string(chain.size() - 2 * kEnds);
      out += " records further in): ";
      i -= chain.size() - 2 * kEnds - 1;
      continue;
    }
    const Place& pl = places_[static_cast<size_t>(chain[i])];
    if (pl.record && pl.member) out += pl.record->fullName + "." + *pl.member + ": ";
  }
  return out;
}

void Reader::Finish() {
  while (!tasks_.empty()) {
    // Copied and popped first, because Body may queue more tasks and move the vector.
    const Task t = tasks_.back();
    tasks_.pop_back();
    current_ = t.place;
    try {
      Body(*t.info, t.self, *t.node);
    } catch (const ConversionError& e) {
      throw ConversionError(Path(t.place) + e.what());
    }
  }
  // Runs after the queue is empty, when the "$id" of each record read has been registered.
  for (const Later& l : later_) {
    auto it = shared_.find(l.id);
    if (it == shared_.end()) {
      if (auto v = byValue_.find(l.id); v != byValue_.end())
        throw ConversionError(Path(l.place) + "\"$ref\": \"" + l.id + "\" names a " + v->second +
                              " held by value: only a shared record can be referred to (or be part of a cycle)");
      throw ConversionError(Path(l.place) + "\"$ref\": \"" + l.id + "\" names no record (no \"$id\": \"" + l.id +
                            "\" in the text)");
    }
    if (it->second.second != l.type)
      throw ConversionError(Path(l.place) + "\"$ref\": \"" + l.id + "\" names a record of another type");
    l.assign(l.slot, it->second.first);
  }
  EndRun();
}

// Leaves shared_ and byValue_ alone, so ids already read stay known to this Reader.
void Reader::EndRun() noexcept {
  later_.clear();
  places_.clear();
  made_.clear();
  running_ = false;
  current_ = -1;
  inline_ = 0;
  record_ = nullptr;
  member_ = nullptr;
}

void Reader::Abandon() noexcept {
  tasks_.clear();
  // Every record made is still held here: emptying each one's members frees
  // nothing but leaves, so a long chain never unwinds recursively.
  for (auto& [p, info] : made_)
    for (const MemberInfo& m : info->members) {
      // Abandon is noexcept: an exception leaving a reset would end the program.
      try {
        m.reset(p.get());
      } catch (...) {
      }
    }
  // Must come last, since it releases the records that made_ was holding during the resets.
  EndRun();
}

// Builds the form GenericArgs takes apart: "Name`1" with "A, asm" gives "Name`1[[A, asm]]".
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
    if (c && n.Find("$type") && n.Find("$type")->isString())
      b.content = *c;
    else
      b.content = std::move(n);
    return b;
  }
  if (!TypeRegistry::Knows(tag)) throw ConversionError("the type " + std::string(tag) + " is not known");
  // The tag is a view into n, so it is copied before "$type" is removed or n is moved from.
  b.type = std::string(tag);
  if (const Node* c = n.Find("$content")) {
    b.content = *c;
  } else {
    n.Remove("$type");
    b.content = std::move(n);
  }
  return b;
}

}  // namespace engine::json
