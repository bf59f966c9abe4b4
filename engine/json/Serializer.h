#pragma once
// The JSON object-graph serializer with type tags.
//
// A value is written against a declared type. When the value's type differs
// from the declared one (always at the top level, whose declared type is a plain
// object) it carries its full type name: a record ends with "$type", any other
// value is wrapped as {"$content": ..., "$type": ...}. Records shared through
// std::shared_ptr are numbered in the order they are first met, depth first;
// later occurrences are written {"$ref": "n"} and the first one carries
// "$id": "n" when something refers back to it (cycles are allowed).
//
// Types:
//   int32_t System.Int32, int64_t System.Int64, float System.Single,
//   double System.Double, bool System.Boolean, std::string System.String;
//   enums declared with DeclareEnum or ENGINE_JSON_ENUM (written by member name);
//   std::vector<T> as the array type "T[]", List<T> as a generic list,
//   std::map<K, V> with text or integer keys as a generic dictionary;
//   records: a static Describe(engine::json::Record<T>&) naming the type and
//   its members in declaration order (a derived type's own members first, then
//   its Base<B>()'s); std::shared_ptr<Record> for shared records.
//
// A text-keyed map is an object like a record: at the top level its "$type"
// follows the entries. A map holding a key the serializer gives meaning to
// ("$type", "$content", "$id", "$ref") is written wrapped instead,
// {"$content": {entries}, "$type": ...}, and every key of a wrapped map's
// content is an entry.
//
// Reading accepts the members in any order ("$id" too), skips unknown ones, and
// reads JSON without type tags into the declared types, or as a plain Node tree.
// A "$ref" may come before the record it names ("$id" later in the text). Bad
// graphs are ConversionErrors: a "$ref" naming no record, or standing where a
// record is held by value (so no sharing or cycle can be formed there), "$id"
// given twice. Reading and writing work on explicit stacks, so a graph of any
// depth reads and writes (a long chain of records nests three or four levels
// for each); a failed read takes what it built apart without recursion. (A
// graph read successfully belongs to the caller, and std::shared_ptr frees a
// chain recursively: the owner of a long chain unlinks it, as a road map's
// owner does through its list of all points.)
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/json/Node.h"
#include "engine/json/Text.h"

namespace engine::json {

// The data does not fit the type asked for.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Full type names that dynamic reads recognise. Built-in types, declared enums
// and records registered with ENGINE_JSON_TYPE (or written or asked for once)
// are known.
class TypeRegistry {
 public:
  enum class Category { Primitive, Enum, Record, Collection };
  // Kept in the header so that a subsystem can declare its types beside their
  // definitions without linking the serializer.
  static void Add(const std::string& fullName, Category category) {
    if (fullName.empty()) return;
    Table& t = Get();
    std::lock_guard lock(t.mutex);
    t.types.try_emplace(fullName, category);
  }
  static bool Knows(std::string_view fullName);
  static std::optional<Category> CategoryOf(std::string_view fullName);

 private:
  struct Table {
    Table() {
      for (const char* n : {"System.Int32", "System.Int64", "System.Single", "System.Double", "System.Boolean",
                            "System.String", "System.Int16", "System.Byte", "System.UInt32", "System.UInt64"})
        types.emplace(n, Category::Primitive);
    }
    std::mutex mutex;
    std::map<std::string, Category, std::less<>> types;
  };
  static Table& Get() {
    static Table t;
    return t;
  }
  static std::optional<Category> CategoryOf(std::string_view fullName, int depth);
  static std::optional<Category> Lookup(std::string_view fullName) {
    Table& t = Get();
    std::lock_guard lock(t.mutex);
    if (auto it = t.types.find(fullName); it != t.types.end()) return it->second;
    return std::nullopt;
  }
};

// The assembly part of an assembly-qualified name, as the runtime writes it.
inline constexpr const char* kCoreAssembly =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline constexpr const char* kGameAssembly = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

class Writer;
class Reader;

template <class T, class = void>
struct Traits;

// A generic list (List`1), as opposed to an array (std::vector, "T[]").
template <class T>
class List : public std::vector<T> {
 public:
  using std::vector<T>::vector;
};

// Strips a {"$content": x, "$type": ...} wrapper.
const Node& Content(const Node& n);
// The "$type" of a node, or empty.
std::string_view TypeTag(const Node& n);
[[noreturn]] void Mismatch(const std::string& expected, const Node& got);

// ---- primitives ----
template <class T>
struct NumberTraits {
  static Node Write(const T& v, Writer&) {
    if constexpr (std::is_same_v<T, float>)
      return Node::Float(v);
    else if constexpr (std::is_same_v<T, double>)
      return Node::Double(v);
    else
      return Node::Integer(static_cast<std::int64_t>(v));
  }
  static void Read(const Node& raw, T& v, Reader&) {
    const Node& n = Content(raw);
    if (!n.isNumber()) Mismatch(Traits<T>::Name(), n);
    if constexpr (std::is_floating_point_v<T>) {
      v = static_cast<T>(n.asDouble());
    } else {
      if (!n.isInteger()) Mismatch(Traits<T>::Name(), n);
      const std::int64_t x = n.asInteger();
      if (x < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          x > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        throw ConversionError("the number " + std::to_string(x) + " does not fit " + Traits<T>::Name());
      v = static_cast<T>(x);
    }
  }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Primitive;
  static std::string Assembly() { return kCoreAssembly; }
};
template <>
struct Traits<std::int32_t> : NumberTraits<std::int32_t> {
  static std::string Name() { return "System.Int32"; }
};
template <>
struct Traits<std::int64_t> : NumberTraits<std::int64_t> {
  static std::string Name() { return "System.Int64"; }
};
template <>
struct Traits<float> : NumberTraits<float> {
  static std::string Name() { return "System.Single"; }
};
template <>
struct Traits<double> : NumberTraits<double> {
  static std::string Name() { return "System.Double"; }
};

template <>
struct Traits<bool> {
  static std::string Name() { return "System.Boolean"; }
  static std::string Assembly() { return kCoreAssembly; }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Primitive;
  static Node Write(const bool& v, Writer&) { return Node::Bool(v); }
  static void Read(const Node& raw, bool& v, Reader&) {
    const Node& n = Content(raw);
    if (!n.isBool()) Mismatch(Name(), n);
    v = n.asBool();
  }
};

template <>
struct Traits<std::string> {
  static std::string Name() { return "System.String"; }
  static std::string Assembly() { return kCoreAssembly; }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Primitive;
  static Node Write(const std::string& v, Writer&) { return Node::String(v); }
  static void Read(const Node& raw, std::string& v, Reader&) {
    const Node& n = Content(raw);
    if (!n.isString()) Mismatch(Name(), n);
    v = n.asString();
  }
};

// ---- enums ----
template <class E>
struct EnumInfo {
  using Members = std::vector<std::pair<std::string, E>>;
  std::string fullName;
  std::string assembly = kGameAssembly;
  Members members;
  // Another declaration's list (the data registry's names), read when used, so
  // the two never disagree and static initialisation order does not matter.
  const Members* shared = nullptr;
  const Members& Names() const { return shared ? *shared : members; }
  // A function-local static: declarations run from other files' static initialisers.
  static EnumInfo& Get() {
    static EnumInfo info;
    return info;
  }
};
// Declares an enum's full type name and its members: written by member name.
template <class E>
bool DeclareEnum(std::string fullName, std::initializer_list<std::pair<const char*, E>> members) {
  auto& info = EnumInfo<E>::Get();
  info.fullName = fullName;
  info.members.clear();
  info.shared = nullptr;
  for (auto& [n, v] : members) info.members.emplace_back(n, v);
  TypeRegistry::Add(fullName, TypeRegistry::Category::Enum);
  return true;
}
// Declares an enum whose member names are kept in a list elsewhere (which must
// outlive every use): see ENGINE_JSON_ENUM.
template <class E>
bool DeclareEnumNames(std::string fullName, const typename EnumInfo<E>::Members& members) {
  auto& info = EnumInfo<E>::Get();
  info.fullName = fullName;
  info.shared = &members;
  TypeRegistry::Add(fullName, TypeRegistry::Category::Enum);
  return true;
}
template <class E>
const std::string* EnumMemberName(E v) {
  for (auto& [n, x] : EnumInfo<E>::Get().Names())
    if (x == v) return &n;
  return nullptr;
}
template <class E>
bool EnumFromName(std::string_view name, E& v) {
  for (auto& [n, x] : EnumInfo<E>::Get().Names())
    if (n == name) {
      v = x;
      return true;
    }
  return false;
}

template <class E>
struct Traits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() { return EnumInfo<E>::Get().fullName; }
  static std::string Assembly() { return EnumInfo<E>::Get().assembly; }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Enum;
  static Node Write(const E& v, Writer&) {
    if (const std::string* n = EnumMemberName(v)) return Node::String(*n);
    // A value outside the members is written as its number, as the runtime does.
    return Node::String(std::to_string(static_cast<long long>(v)));
  }
  static void Read(const Node& raw, E& v, Reader&) {
    const Node& n = Content(raw);
    if (n.isString()) {
      if (EnumFromName(n.asString(), v)) return;
      char* end = nullptr;
      const long long x = std::strtoll(n.asString().c_str(), &end, 10);
      if (!n.asString().empty() && end && *end == '\0') {
        v = static_cast<E>(x);
        return;
      }
      throw ConversionError("\"" + n.asString() + "\" is no member of " + Name());
    }
    if (n.isInteger()) {
      v = static_cast<E>(n.asInteger());
      return;
    }
    Mismatch(Name(), n);
  }
};

// ---- records ----
template <class T>
class Record;
template <class T>
concept Described = requires(Record<T>& r) {
  T::Describe(r);
};

struct MemberInfo {
  std::string name;
  // Writes the member into its place, or leaves frames on the writer's stack that will.
  std::function<void(const void* self, Writer&, Node& into)> write;
  std::function<void(void* self, const Node&, Reader&)> read;
  // Puts the member back to its default value.
  std::function<void(void* self)> reset;
};

struct RecordInfo {
  std::string fullName;
  std::string assembly = kGameAssembly;
  bool valueType = false;  // a structure: never numbered or shared
  std::vector<MemberInfo> members;
};

// Writes v into `into`: at once, or through frames left on the writer's stack.
template <class T>
void WriteInto(const T& v, Writer& w, Node& into);

template <class T>
class Record {
 public:
  explicit Record(RecordInfo& info) : info_(info) {}
  // The full type name ("Game.Shop.Loadout"; a nested type joins with '+').
  Record& Name(std::string fullName) {
    info_.fullName = std::move(fullName);
    return *this;
  }
  // A structure: written inline, never given a number.
  Record& ValueType() {
    info_.valueType = true;
    return *this;
  }
  template <class M>
  Record& Member(std::string name, M T::*member) {
    info_.members.push_back(MemberInfo{
        std::move(name),
        [member](const void* self, Writer& w, Node& into) {
          WriteInto<M>(static_cast<const T*>(self)->*member, w, into);
        },
        [member](void* self, const Node& n, Reader& r) { Traits<M>::Read(n, static_cast<T*>(self)->*member, r); },
        [member](void* self) { static_cast<T*>(self)->*member = M{}; }});
    return *this;
  }
  // The base's members follow the derived type's own.
  template <class B>
  Record& Base() {
    static_assert(std::is_base_of_v<B, T>);
    for (const MemberInfo& m : Traits<B>::Info().members) {
      info_.members.push_back(MemberInfo{
          m.name,
          [w = m.write](const void* self, Writer& wr, Node& into) {
            w(static_cast<const B*>(static_cast<const T*>(self)), wr, into);
          },
          [r = m.read](void* self, const Node& n, Reader& rd) { r(static_cast<B*>(static_cast<T*>(self)), n, rd); },
          [z = m.reset](void* self) { z(static_cast<B*>(static_cast<T*>(self))); }});
    }
    return *this;
  }

 private:
  RecordInfo& info_;
};

// Writing works on an explicit stack of frames, one for every record, list and
// map being written, so that a graph of any depth is written without recursion
// and in the same depth-first order (hence the same numbering) as a recursive
// writer: the frame on top adds one element per step, and an element that is a
// record or a container pushes its own frame, which runs to its end first.
class Writer {
 public:
  Writer() = default;
  // A second pass over the same value: "$id" is placed only on the records
  // that the first pass found referred back to.
  explicit Writer(const std::unordered_set<int>& keepIds) : keep_(&keepIds) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // Shared records: the number of a record met before, or -1 (and it is numbered now).
  int Seen(const void* p, bool& first);
  int Next() { return next_++; }
  void Referenced(int id) { referenced_.insert(id); }
  const std::unordered_set<int>& referenced() const { return referenced_; }
  bool PlacesId(int id) const { return keep_ && keep_->count(id) != 0; }

  struct Frame {
    // Adds the next element to `into`, or pops the frame when there is none.
    void (*step)(Frame& self, Writer& w);
    const void* value;  // the record, list or map being written
    const void* info;   // a record's description
    Node* into;         // its node, which stays in place while the frame is on the stack
    std::size_t next = 0;
    alignas(void*) unsigned char cursor[2 * sizeof(void*)] = {};  // a map's position
  };
  void Push(const Frame& f) {
    frames_.push_back(f);
    if (frames_.size() > peak_) peak_ = frames_.size();
  }
  void Pop() { frames_.pop_back(); }
  // Runs the frames above `base` to their end. A step may push frames (which
  // can move the stack), so it never touches its own frame after pushing.
  void Run(std::size_t base) {
    while (frames_.size() > base) {
      Frame& f = frames_.back();
      f.step(f, *this);
    }
  }
  std::size_t depth() const { return frames_.size(); }
  // The most frames the stack held at once.
  std::size_t peakDepth() const { return peak_; }

 private:
  std::unordered_map<const void*, int> ids_;
  std::unordered_set<int> referenced_;
  const std::unordered_set<int>* keep_ = nullptr;
  int next_ = 0;
  std::vector<Frame> frames_;
  std::size_t peak_ = 0;
};

// Reading works on an explicit stack too: a record met inside another one is
// made at once (so that references to it can be given out) and its members are
// read when the record holding it is done, never by recursion. A "$ref" to a
// record whose "$id" comes later in the text is filled in at the end of the read.
class Reader {
 public:
  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // A shared record by its "$id"; a number given to two records is an error.
  void Register(const std::string& id, std::shared_ptr<void> p, std::type_index type);
  // The "$id" of a record held by value, which nothing can refer to.
  void NoteValueId(const std::string& id, const std::string& typeName) { byValue_.try_emplace(id, typeName); }
  template <class T>
  std::shared_ptr<T> Lookup(const std::string& id) const {
    auto it = shared_.find(id);
    if (it == shared_.end()) throw ConversionError("\"$ref\": \"" + id + "\" names no record read before");
    if (it->second.second != std::type_index(typeid(T)))
      throw ConversionError("\"$ref\": \"" + id + "\" names a record of another type");
    return std::static_pointer_cast<T>(it->second.first);
  }
  // A "$ref" into `slot`: now when the record is known, else at the end of the read.
  template <class T>
  void Refer(const std::string& id, std::shared_ptr<T>& slot) {
    if (auto it = shared_.find(id); it != shared_.end()) {
      if (it->second.second != std::type_index(typeid(T)))
        throw ConversionError("\"$ref\": \"" + id + "\" names a record of another type");
      slot = std::static_pointer_cast<T>(it->second.first);
      return;
    }
    places_.push_back({current_, record_, member_});
    later_.push_back({id, &slot, typeid(T), &Assign<T>, static_cast<int>(places_.size()) - 1});
  }
  // A record made by this read, kept until the read ends: a read that fails
  // takes the graph apart member by member, never by recursion.
  void Made(std::shared_ptr<void> p, const RecordInfo& info) { made_.emplace_back(std::move(p), &info); }
  // A record's members. A shared record's are read once the record holding it
  // is done (so a chain of them never recurses); a record held by value is read
  // in place at once, as its nesting is bounded by its type, unless records by
  // value nest deeper than kInlineDepth (a type that holds itself in a list).
  // `self` and `n` stay in place until the read ends.
  void ReadRecord(const RecordInfo& info, void* self, const Node& n, bool shared);
  static constexpr int kInlineDepth = 32;

  // Runs f as one read: then the records it left and the forward references.
  // Inside a read it only runs f.
  template <class F>
  void Run(F&& f) {
    if (running_) {
      f();
      return;
    }
    running_ = true;
    try {
      f();
      Finish();
    } catch (...) {
      Abandon();
      throw;
    }
  }
  // The most records waiting at once.
  std::size_t peakDepth() const { return peak_; }

 private:
  // Where a record or reference stands: in which member of which record, and
  // where that record stands (-1: the value read).
  struct Place {
    int parent;
    const RecordInfo* record;
    const std::string* member;
  };
  struct Task {
    const RecordInfo* info;
    void* self;
    const Node* node;
    int place;
  };
  struct Later {
    std::string id;
    void* slot;
    std::type_index type;
    void (*assign)(void* slot, const std::shared_ptr<void>& p);
    int place;
  };
  template <class T>
  static void Assign(void* slot, const std::shared_ptr<void>& p) {
    *static_cast<std::shared_ptr<T>*>(slot) = std::static_pointer_cast<T>(p);
  }
  void Body(const RecordInfo& info, void* self, const Node& n);
  void Finish();
  void Abandon() noexcept;
  // Clears what one read kept (its late references, places and records made).
  void EndRun() noexcept;
  // "Game.A.Links: Game.B.Target: " for a place.
  std::string Path(int place) const;

  std::unordered_map<std::string, std::pair<std::shared_ptr<void>, std::type_index>> shared_;
  std::unordered_map<std::string, std::string> byValue_;
  std::vector<Task> tasks_;
  std::vector<Place> places_;
  std::vector<Later> later_;
  std::vector<std::pair<std::shared_ptr<void>, const RecordInfo*>> made_;
  bool running_ = false;
  int current_ = -1;
  int inline_ = 0;
  const RecordInfo* record_ = nullptr;
  const std::string* member_ = nullptr;
  std::size_t peak_ = 0;
};

// A record's members into an object (written completely before it returns).
Node WriteRecordBody(const RecordInfo& info, const void* self, Writer& w);
// Leaves a frame that writes a record's members into `into`, an object.
void PushRecordBody(const RecordInfo& info, const void* self, Writer& w, Node& into);
// A record's members from an object; see Reader::ReadRecord.
void ReadRecordBody(const RecordInfo& info, void* self, const Node& n, Reader& r);
// The error for a "$ref" where the type holds a record by value.
[[noreturn]] void RefToValue(const std::string& typeName);

template <class T, class = void>
struct HasEmit : std::false_type {};
template <class T>
struct HasEmit<T, std::void_t<decltype(&Traits<T>::Emit)>> : std::true_type {};

template <class T>
void WriteInto(const T& v, Writer& w, Node& into) {
  if constexpr (HasEmit<T>::value)
    Traits<T>::Emit(v, w, into);
  else
    into = Traits<T>::Write(v, w);
}
// Writes v completely, running the frames it leaves.
template <class T>
Node WriteNow(const T& v, Writer& w) {
  Node out;
  const std::size_t base = w.depth();
  Traits<T>::Emit(v, w, out);
  w.Run(base);
  return out;
}

template <Described T>
struct Traits<T> {
  static const RecordInfo& Info() {
    static const RecordInfo info = [] {
      RecordInfo i;
      Record<T> r(i);
      T::Describe(r);
      TypeRegistry::Add(i.fullName, TypeRegistry::Category::Record);
      return i;
    }();
    return info;
  }
  static std::string Name() { return Info().fullName; }
  static std::string Assembly() { return Info().assembly; }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Record;
  static void Emit(const T& v, Writer& w, Node& into) {
    // Every class instance counts in the numbering, shared or not, before its members.
    if (!Info().valueType) w.Next();
    into = Node::Object();
    PushRecordBody(Info(), &v, w, into);
  }
  static Node Write(const T& v, Writer& w) { return WriteNow(v, w); }
  static void Read(const Node& n, T& v, Reader& r) {
    if (!n.isObject()) Mismatch(Name(), n);
    if (n.Find("$ref")) RefToValue(Name());
    if (auto tag = TypeTag(n); !tag.empty() && tag != Name())
      throw ConversionError("a " + std::string(tag) + " where a " + Name() + " was expected");
    if (const Node* id = n.Find("$id"); id && id->isString()) r.NoteValueId(id->asString(), Name());
    r.ReadRecord(Info(), &v, n, false);
  }
};

template <Described T>
struct Traits<std::shared_ptr<T>> {
  static std::string Name() { return Traits<T>::Name(); }
  static std::string Assembly() { return Traits<T>::Assembly(); }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Record;
  static void Emit(const std::shared_ptr<T>& v, Writer& w, Node& into) {
    if (!v) {
      into = Node();
      return;
    }
    bool first = false;
    const int id = w.Seen(v.get(), first);
    into = Node::Object();
    if (!first) {
      w.Referenced(id);
      into.Add("$ref", Node::String(std::to_string(id)));
      return;
    }
    if (w.PlacesId(id)) into.Add("$id", Node::String(std::to_string(id)));
    PushRecordBody(Traits<T>::Info(), v.get(), w, into);
  }
  static Node Write(const std::shared_ptr<T>& v, Writer& w) { return WriteNow(v, w); }
  static void Read(const Node& n, std::shared_ptr<T>& v, Reader& r) {
    if (n.isNull()) {
      v.reset();
      return;
    }
    if (!n.isObject()) Mismatch(Name(), n);
    r.Run([&] {
      if (const Node* ref = n.Find("$ref")) {
        if (!ref->isString()) throw ConversionError("\"$ref\" must be a text");
        if (n.members().size() != 1)
          throw ConversionError("a \"$ref\" has nothing beside it (\"$ref\": \"" + ref->asString() + "\")");
        r.Refer<T>(ref->asString(), v);
        return;
      }
      if (auto tag = TypeTag(n); !tag.empty() && tag != Name())
        throw ConversionError("a " + std::string(tag) + " where a " + Name() + " was expected");
      auto made = std::make_shared<T>();
      // Registered before its members are read: a member may refer back to it.
      if (const Node* id = n.Find("$id")) {
        if (!id->isString()) throw ConversionError("\"$id\" must be a text");
        r.Register(id->asString(), made, typeid(T));
      }
      r.Made(made, Traits<T>::Info());
      v = made;
      r.ReadRecord(Traits<T>::Info(), made.get(), n, true);
    });
  }
};

// ---- collections ----
// The member names the serializer gives meaning to.
inline bool IsTagName(std::string_view key) {
  return key == "$type" || key == "$content" || key == "$id" || key == "$ref";
}
std::string GenericName(const std::string& name, std::initializer_list<std::string> qualifiedArgs);

template <class T>
struct Traits<std::vector<T>> {
  static std::string Name() { return Traits<T>::Name() + "[]"; }
  static std::string Assembly() { return Traits<T>::Assembly(); }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Collection;
  static void Emit(const std::vector<T>& v, Writer& w, Node& into) {
    into = Node::Array();
    into.items().reserve(v.size());
    if constexpr (!HasEmit<T>::value) {
      for (const auto& x : v) {
        if constexpr (std::is_same_v<T, bool>)
          into.Push(Node::Bool(x));
        else
          into.Push(Traits<T>::Write(x, w));
      }
    } else if (!v.empty()) {
      w.Push({&Step, &v, nullptr, &into});
    }
  }
  static void Step(Writer::Frame& f, Writer& w) {
    const auto& v = *static_cast<const std::vector<T>*>(f.value);
    if (f.next == v.size()) {
      w.Pop();
      return;
    }
    const T& x = v[f.next++];
    Traits<T>::Emit(x, w, f.into->Push(Node()));
  }
  static Node Write(const std::vector<T>& v, Writer& w) { return WriteNow(v, w); }
  static void Read(const Node& raw, std::vector<T>& v, Reader& r) {
    const Node& n = Content(raw);
    if (!n.isArray()) Mismatch(Name(), n);
    r.Run([&] {
      // Read in place: a record or reference read later fills its element there.
      v.clear();
      v.resize(n.items().size());
      for (size_t i = 0; i < v.size(); ++i) {
        if constexpr (std::is_same_v<T, bool>) {
          bool x = false;
          Traits<bool>::Read(n.items()[i], x, r);
          v[i] = x;
        } else {
          Traits<T>::Read(n.items()[i], v[i], r);
        }
      }
    });
  }
};

template <class T>
struct Traits<List<T>> {
  static std::string Name() {
    return GenericName("System.Collections.Generic.List`1", {Traits<T>::Name() + ", " + Traits<T>::Assembly()});
  }
  static std::string Assembly() { return kCoreAssembly; }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Collection;
  static void Emit(const List<T>& v, Writer& w, Node& into) { Traits<std::vector<T>>::Emit(v, w, into); }
  static Node Write(const List<T>& v, Writer& w) { return WriteNow(v, w); }
  static void Read(const Node& n, List<T>& v, Reader& r) { Traits<std::vector<T>>::Read(n, v, r); }
};

template <class K, class V>
struct Traits<std::map<K, V>> {
  static_assert(std::is_same_v<K, std::string> || std::is_integral_v<K> || std::is_enum_v<K>,
                "dictionary keys are texts, integers or enums");
  static std::string Name() {
    return GenericName("System.Collections.Generic.Dictionary`2", {Traits<K>::Name() + ", " + Traits<K>::Assembly(),
                                                                   Traits<V>::Name() + ", " + Traits<V>::Assembly()});
  }
  static std::string Assembly() { return kCoreAssembly; }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Collection;
  static std::string KeyText(const K& k) {
    if constexpr (std::is_same_v<K, std::string>)
      return k;
    else if constexpr (std::is_enum_v<K>) {
      const std::string* n = EnumMemberName(k);
      return n ? *n : std::to_string(static_cast<long long>(k));
    } else
      return std::to_string(k);
  }
  static K KeyOf(const std::string& s) {
    if constexpr (std::is_same_v<K, std::string>)
      return s;
    else if constexpr (std::is_enum_v<K>) {
      K k{};
      if (!EnumFromName(s, k)) throw ConversionError("\"" + s + "\" is no member of " + Traits<K>::Name());
      return k;
    } else {
      char* end = nullptr;
      errno = 0;
      const long long x = std::strtoll(s.c_str(), &end, 10);
      if (s.empty() || *end != '\0' || errno != 0) throw ConversionError("\"" + s + "\" is not a number key");
      return static_cast<K>(x);
    }
  }
  // A text-keyed map is an object keyed by its own keys, like a record.
  static constexpr bool objectForm = std::is_same_v<K, std::string>;
  using Iterator = typename std::map<K, V>::const_iterator;
  static_assert(std::is_trivially_copyable_v<Iterator> && sizeof(Iterator) <= sizeof(Writer::Frame::cursor));
  static void Emit(const std::map<K, V>& m, Writer& w, Node& into) {
    into = Node::Object();
    Node* entries = &into;
    bool tagLike = false;
    for (const auto& e : m) tagLike = tagLike || IsTagName(KeyText(e.first));
    if (tagLike) {
      // A key that reads like one of the serializer's own tags would be taken for
      // it: such a map goes into the wrapped form, whose content is all entries.
      into.Add("$content", Node::Object());
      into.Add("$type", Node::String(Name()));
      entries = &into.members().front().second;
    }
    entries->members().reserve(m.size());
    if constexpr (!HasEmit<V>::value) {
      for (const auto& [k, v] : m) entries->Add(KeyText(k), Traits<V>::Write(v, w));
    } else if (!m.empty()) {
      Writer::Frame f{&Step, &m, nullptr, entries};
      const Iterator it = m.begin();
      std::memcpy(f.cursor, &it, sizeof it);
      w.Push(f);
    }
  }
  static void Step(Writer::Frame& f, Writer& w) {
    const auto& m = *static_cast<const std::map<K, V>*>(f.value);
    Iterator it;
    std::memcpy(&it, f.cursor, sizeof it);
    if (it == m.end()) {
      w.Pop();
      return;
    }
    const auto& [k, v] = *it;
    ++it;
    std::memcpy(f.cursor, &it, sizeof it);
    Traits<V>::Emit(v, w, f.into->Add(KeyText(k), Node()));
  }
  static Node Write(const std::map<K, V>& m, Writer& w) { return WriteNow(m, w); }
  static void Read(const Node& n, std::map<K, V>& m, Reader& r) {
    if (!n.isObject()) Mismatch(Name(), n);
    if (const Node* c = n.Find("$content")) {
      if (!c->isObject()) Mismatch(Name(), *c);
      ReadEntries(*c, m, r, true);
    } else {
      ReadEntries(n, m, r, false);
    }
  }
  // The entries of an object; without `allKeys` the tags of the plain form
  // ("$type", and the "$id" other writers give every object) are passed over.
  static void ReadEntries(const Node& n, std::map<K, V>& m, Reader& r, bool allKeys) {
    if (!n.isObject()) Mismatch(Name(), n);
    r.Run([&] {
      m.clear();
      for (const auto& [k, v] : n.members()) {
        if (!allKeys && (k == "$type" || k == "$id")) continue;
        // Read in place, like a list's elements; the first of two equal keys counts.
        auto [it, added] = m.try_emplace(KeyOf(k));
        if (added) Traits<V>::Read(v, it->second, r);
      }
    });
  }
};

// Untagged JSON read as a plain object: nested maps, lists and values as they stand.
template <>
struct Traits<Node> {
  static std::string Name() { return "System.Object"; }
  static std::string Assembly() { return kCoreAssembly; }
  static constexpr TypeRegistry::Category category = TypeRegistry::Category::Primitive;
  static Node Write(const Node& v, Writer&) { return v; }
  static void Read(const Node& n, Node& v, Reader&) { v = n; }
};

// ---- the front ----

template <class T, class = void>
struct HasObjectForm : std::false_type {};
template <class T>
struct HasObjectForm<T, std::enable_if_t<Traits<T>::objectForm>> : std::true_type {};

// Makes T's full type name known to dynamic reads (a reader that asks for a type
// can read it even when this process never wrote one).
template <class T>
void MakeKnown() {
  // Once per type: reads and writes of the profile ask for it every time.
  static std::atomic<bool> known{false};
  if (known.load(std::memory_order_acquire)) return;
  const std::string name = Traits<T>::Name();
  if (name.empty()) return;
  TypeRegistry::Add(name, Traits<T>::category);
  known.store(true, std::memory_order_release);
}

// The tree of a value declared as a plain object (so it carries its type).
template <class T>
Node ToTaggedNode(const T& value) {
  MakeKnown<T>();
  Writer probe;
  Node body = Traits<T>::Write(value, probe);
  if (!probe.referenced().empty()) {
    // Only now is it known which shared records are referred back to.
    Writer w(probe.referenced());
    body = Traits<T>::Write(value, w);
  }
  if (body.isObject() && Traits<T>::category == TypeRegistry::Category::Record) {
    body.Remove("$type");
    body.Add("$type", Node::String(Traits<T>::Name()));
    return body;
  }
  if constexpr (HasObjectForm<T>::value) {
    // Already wrapped when a key would be taken for a tag.
    if (body.isObject() && !body.Find("$content")) {
      body.Add("$type", Node::String(Traits<T>::Name()));
      return body;
    }
    if (body.isObject()) return body;
  }
  Node wrapped = Node::Object();
  wrapped.Add("$content", std::move(body));
  wrapped.Add("$type", Node::String(Traits<T>::Name()));
  return wrapped;
}

template <class T>
std::string Serialize(const T& value) {
  return Write(ToTaggedNode(value));
}

// Reads a value of type T from a tree (tagged or not); throws ConversionError.
template <class T>
T FromNode(const Node& n) {
  Reader r;
  T v{};
  if (auto tag = TypeTag(n);
      !tag.empty() && Traits<T>::category != TypeRegistry::Category::Record && tag != Traits<T>::Name())
    throw ConversionError("a " + std::string(tag) + " where a " + Traits<T>::Name() + " was expected");
  Traits<T>::Read(n, v, r);
  return v;
}

// Parses and reads; throws ParseError or ConversionError.
template <class T>
T Deserialize(std::string_view text) {
  return FromNode<T>(Parse(text));
}

// A value read as a plain object: its type name (empty for untagged JSON) and its
// JSON form without the type tags.
struct Boxed {
  std::string type;
  Node content;
};
// Throws ParseError, or ConversionError for a "$type" that names no known type.
Boxed DeserializeObject(std::string_view text);

// Reads a value of type T from what DeserializeObject gave; throws ConversionError.
template <class T>
T FromBoxed(const Boxed& b) {
  if constexpr (HasObjectForm<T>::value) {
    // The tags are gone already: every member of a typed map's content is an entry.
    if (!b.type.empty()) {
      Reader r;
      T v{};
      Traits<T>::ReadEntries(b.content, v, r, true);
      return v;
    }
  }
  return FromNode<T>(b.content);
}

}  // namespace engine::json

#define ENGINE_JSON_CAT2(a, b) a##b
#define ENGINE_JSON_CAT(a, b) ENGINE_JSON_CAT2(a, b)
// Makes a record's full type name known to dynamic reads from start-up.
#define ENGINE_JSON_TYPE(Type)                                                    \
  [[maybe_unused]] static const bool ENGINE_JSON_CAT(engineJsonType_, __LINE__) = \
      (::engine::json::Traits<Type>::Info(), true)
// Declares an enum to the serializer under its full type name, with the member
// names of a list kept elsewhere, such as the data registry's:
//   ENGINE_JSON_ENUM(Faction, "Faction", engine::reflect::EnumNames<Faction>::names);
// Needs no link to the serializer: a subsystem declares its enums beside them.
#define ENGINE_JSON_ENUM(Type, FullName, Members)                                 \
  [[maybe_unused]] static const bool ENGINE_JSON_CAT(engineJsonEnum_, __LINE__) = \
      ::engine::json::DeclareEnumNames<Type>(FullName, Members)
