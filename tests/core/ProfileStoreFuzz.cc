// libFuzzer target: the profile store over stored texts it did not write (a
// damaged device, another version of the game). The input's lines become the
// stored texts of a value, an array and a record; every read must return, and
// whatever a read replaces must be kept aside, never lost.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"

// The preferences store, in memory: this target is about the texts, not the file.
namespace {
std::map<std::string, std::string, std::less<>> stored;
}
std::string AppPreferences::GetString(std::string_view key, std::string_view def) {
  auto it = stored.find(key);
  return it == stored.end() ? std::string(def) : it->second;
}
int AppPreferences::GetInt(std::string_view, int def) { return def; }
float AppPreferences::GetFloat(std::string_view, float def) { return def; }
void AppPreferences::SetString(std::string_view key, std::string_view value) { stored[std::string(key)] = value; }
void AppPreferences::SetInt(std::string_view, int) {}
void AppPreferences::SetFloat(std::string_view, float) {}
bool AppPreferences::HasKey(std::string_view key) { return stored.find(key) != stored.end(); }
void AppPreferences::DeleteKey(std::string_view key) {
  if (auto it = stored.find(key); it != stored.end()) stored.erase(it);
}
void AppPreferences::Save() {}
void AppPreferences::DeleteAll() { stored.clear(); }
// Every write lands at once here: a transaction has nothing to hold back.
AppPreferences::Transaction::Transaction() {}
AppPreferences::Transaction::~Transaction() {}
void AppPreferences::Transaction::Commit() {}

// Quiet logs: the target provokes them by the million.
namespace engine::log {
void Write(Level, std::string_view) {}
bool IsDebug(std::string_view) { return false; }
}  // namespace engine::log

namespace fuzz_profile {
enum class Side { Left = 0, Right = 1 };
[[maybe_unused]] const bool sideDeclared =
    engine::json::DeclareEnum<Side>("Fuzz.Side", {{"Left", Side::Left}, {"Right", Side::Right}});
struct Slot {
  int Id = 0;
  Side Hand = Side::Left;
  std::map<std::string, int> Tags;
  std::vector<float> Widths;
  static void Describe(engine::json::Record<Slot>& r) {
    r.Name("Fuzz.Slot")
        .Member("Id", &Slot::Id)
        .Member("Hand", &Slot::Hand)
        .Member("Tags", &Slot::Tags)
        .Member("Widths", &Slot::Widths);
  }
};
}  // namespace fuzz_profile
ENGINE_JSON_TYPE(fuzz_profile::Slot);

namespace {
using fuzz_profile::Side;
using fuzz_profile::Slot;

std::optional<std::string> At(const std::string& key) {
  auto it = stored.find(key);
  if (it == stored.end()) return std::nullopt;
  return it->second;
}

// A stored null reference holds nothing to keep.
bool HoldsNull(const std::string& text) {
  try {
    return DorvoSerializier::JSONDeserialize(text).content.isNull();
  } catch (const std::exception&) {
    return false;
  }
}

// A read with a default: a text it replaces is kept under the backup key, and
// the value it stored reads back as the value it returned.
template <class T>
void Resolve(const std::string& name, const T& def) {
  const std::string key = BaseProfile::Key(name);
  const auto before = At(key);
  const T v = BaseProfile::ResolveValue(name, def);
  const auto after = At(key);
  if (after != before) {
    if (before && !before->empty() && !HoldsNull(*before) && At(key + BaseProfile::UnreadableSuffix) != before) {
      fprintf(stderr, "LOST %s: [%s] -> [%s]\n", key.c_str(), before->c_str(), after ? after->c_str() : "-");
      std::abort();
    }
    if constexpr (!std::is_same_v<T, Slot>) {
      if (!(BaseProfile::ResolveValue(name, def) == v)) std::abort();
    }
  }
}

template <class T>
void Array(const std::string& name) {
  const auto values = BaseProfile::ResolveArray<T>(name);
  const int n = BaseProfile::ResolveValue<int>(name + BaseProfile::ArrayLengthInteline, 0);
  // Every element in its place, missing or not.
  if (values && n > 0 && values->size() != static_cast<size_t>(n)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stored.clear();
  static const char* keys[] = {"V", "ALength", "A0", "A1", "A2", "R", "M"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* k : keys) {
    const size_t end = rest.find('\n');
    stored[BaseProfile::Key(k)] = std::string(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const auto snapshot = stored;
  for (int pass = 0; pass < 2; ++pass) {
    // The same texts read as one type after another, as a later version of the game might.
    stored = snapshot;
    if (pass == 0) {
      Resolve<int>("V", 4);
      Resolve<float>("V", 0.5f);
      Resolve<double>("V", 1.0);
      Resolve<bool>("V", true);
      Resolve<std::int64_t>("V", 7);
      Resolve<std::string>("V", "x");
      Resolve<Side>("V", Side::Right);
      Resolve<std::map<std::string, int>>("V", {{"$id", 1}});
      Resolve<std::vector<int>>("V", {1, 2});
      Resolve<Slot>("R", Slot{});
      Resolve<std::map<std::string, bool>>("M", {});
    } else {
      Resolve<Slot>("V", Slot{});
      Resolve<std::map<std::string, int>>("R", {});
      Resolve<Side>("M", Side::Left);
    }
    try {
      (void)BaseProfile::GetValue<std::int64_t>("V");
    } catch (const BaseProfile::NullValueStoredExeption&) {
    }
    (void)BaseProfile::ResolveValueWitoutDefault<Slot>("R");
    Array<int>("A");
    // Long arrays of missing elements are slow to walk and teach nothing more.
    if (BaseProfile::ResolveValue<int>("ALength", 0) < 1000) {
      Array<std::string>("A");
      Array<Slot>("A");
    }
    const int length = BaseProfile::ResolveValue<int>("ALength", 0);
    BaseProfile::StoreLastElementOfArray(std::string("last"), "A");
    const auto withLast = BaseProfile::ResolveArray<std::string>("A");
    if (length < BaseProfile::MaxArrayLength && (!withLast || withLast->empty() || withLast->back() != "last"))
      std::abort();
    BaseProfile::ClearArray("A");
    if (BaseProfile::ResolveArray<int>("A")) std::abort();
  }
  return 0;
}
