/*
 * Converts stored profile values between types, keeps a copy of what cannot be read, and clears
 * the profile for a new game. The conversions take a boxed JSON value with its type name; those to
 * numbers and bools throw ConversionError on what they cannot take. An array is stored as a length
 * entry plus one numbered entry per element. For a new game, subsystems register names and steps
 * in one shared table, and ClearBaseProfileWithoutSystemSettings works through it inside a single
 * preferences transaction.
 */
#include "core/BaseProfile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/log/Log.h"

using engine::json::Boxed;
using engine::json::ConversionError;
using engine::json::Node;
using engine::json::TypeRegistry;

// The variable exists for its initialiser, which makes the enum's names known to the type
// registry.
[[maybe_unused]] static const bool systemSettingsDeclared = engine::json::DeclareEnum<SystemSettingsList>(
    "SystemSettingsList",
    {{"QualityLevel", SystemSettingsList::QualityLevel}, {"FarClipPlane", SystemSettingsList::FarClipPlane},
     {"SoundVolume", SystemSettingsList::SoundVolume}, {"MusicVolume", SystemSettingsList::MusicVolume},
     {"PerformanceDetected", SystemSettingsList::PerformanceDetected}});

namespace {
struct NewGameParts {
  std::map<std::string, std::vector<std::string>> names;  // by owner
  std::map<BaseProfile::NewGameStep, std::function<void()>> steps;
};
// Built on first use, so a subsystem may register from its own static initialiser whatever order
// those run in.
NewGameParts& Parts() {
  static NewGameParts p;
  return p;
}

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool IsPrimitiveContent(const Node& n) { return n.isNumber() || n.isBool() || n.isString(); }
}  // namespace

bool BaseProfile::IsEnum(const Boxed& v) {
  return !v.type.empty() && TypeRegistry::CategoryOf(v.type) == TypeRegistry::Category::Enum;
}

// A value without a type is judged by its content alone; a typed one must also be of a primitive
// or enum type. Null, arrays and objects fail both ways.
bool BaseProfile::IsConvertible(const Boxed& v) {
  if (v.type.empty()) return IsPrimitiveContent(v.content);
  const auto c = TypeRegistry::CategoryOf(v.type);
  return (c == TypeRegistry::Category::Primitive || c == TypeRegistry::Category::Enum) && IsPrimitiveContent(v.content);
}

// Expects content that IsConvertible accepts, because whatever is neither bool nor number is read
// as text. 2.5 becomes 2 and 3.5 becomes 4; " 42 " becomes 42, while "42x" and "4.5" throw.
std::int64_t BaseProfile::ToInteger(const Boxed& v, std::int64_t min, std::int64_t max) {
  if (IsEnum(v)) throw ConversionError("an enumeration converts only to its own type");
  const Node& n = v.content;
  auto check = [&](long double x) {
    // The range test comes before the cast, since casting a floating value that does not fit is
    // undefined. For an int's range, 3000000000 throws.
    if (x < static_cast<long double>(min) || x > static_cast<long double>(max))
      throw ConversionError("the value is too large or too small for the type asked");
    return static_cast<std::int64_t>(x);
  };
  if (n.isBool()) return n.asBool() ? 1 : 0;
  if (n.isInteger()) return check(static_cast<long double>(n.asInteger()));
  if (n.isNumber()) {
    const double d = n.asDouble();
    if (!std::isfinite(d)) throw ConversionError("the number is not finite");
    return check(std::nearbyint(d));  // the default rounding mode: half to even
  }
  const std::string s = Trimmed(n.asString());
  char* end = nullptr;
  // strtoll sets errno only on failure, so an old ERANGE would make a good number look out of
  // range.
  errno = 0;
  const long long x = std::strtoll(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno == ERANGE) throw ConversionError("\"" + s + "\" is not a whole number");
  return check(static_cast<long double>(x));
}

double BaseProfile::ToDouble(const Boxed& v) {
  if (IsEnum(v)) throw ConversionError("an enumeration converts only to its own type");
  const Node& n = v.content;
  if (n.isBool()) return n.asBool() ? 1 : 0;
  if (n.isNumber()) return n.asDouble();
  const std::string s = Trimmed(n.asString());
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (s.empty() || *end != '\0') throw ConversionError("\"" + s + "\" is not a number");
  return d;
}

// Numbers are true unless 0, but text has to spell the word: " TRUE " is true, while "1" throws.
bool BaseProfile::ToBool(const Boxed& v) {
  if (IsEnum(v)) throw ConversionError("an enumeration converts only to its own type");
  const Node& n = v.content;
  if (n.isBool()) return n.asBool();
  if (n.isNumber()) return n.asDouble() != 0;
  std::string s = Trimmed(n.asString());
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "true") return true;
  if (s == "false") return false;
  throw ConversionError("\"" + n.asString() + "\" is neither true nor false");
}

std::string BaseProfile::ToText(const Boxed& v) {
  const Node& n = v.content;
  if (n.isString()) return n.asString();
  if (n.isBool()) return n.asBool() ? "True" : "False";
  if (n.isInteger()) return std::to_string(n.asInteger());
  char buf[40];
  // Seven digits for a float hide the noise of widening: 0.1 held as a float is 0.100000001490116
  // as a double and still prints as 0.1.
  std::snprintf(buf, sizeof buf, v.type == "System.Single" ? "%.7G" : "%.15G", n.asDouble());
  return buf;
}

// Only makes the copy; storing the default is left to the caller, as ArrayLength does right after.
void BaseProfile::KeepUnreadable(std::string_view key, const std::string& text, const std::string& why) {
  if (text.empty()) return;  // nothing stored yet: the default is simply created
  const std::string backup = Key(key) + UnreadableSuffix;
  engine::log::Warning(
      "BaseProfile: the value under {} cannot be read ({}); it is kept under {} and the default replaces it", Key(key),
      why, backup);
  AppPreferences::SetString(backup, text);
}

void BaseProfile::WarnWrongType(std::string_view key, const std::string& stored, const std::string& asked) {
  engine::log::Warning(
      "BaseProfile: {} holds a {} where a {} was asked for; the stored value is kept and the default used", Key(key),
      stored.empty() ? "value without a type" : stored, asked);
}

void BaseProfile::Batch::Commit() {
  // These keys go out as they stand, without Key(), so they must be complete already.
  for (const auto& [key, text] : texts_) AppPreferences::SetString(key, text);
  texts_.clear();
  AppPreferences::Save();
}

int BaseProfile::ArrayLength(const std::string& name) {
  const std::string key = name + ArrayLengthInteline;
  const int n = ResolveValue<int>(key, 0);
  // The limit keeps a damaged length from driving a huge loop. The old text is copied before the 0
  // overwrites it.
  if (n <= MaxArrayLength) return n;
  KeepUnreadable(key, AppPreferences::GetString(Key(key), ""),
                 "a length of " + std::to_string(n) + " is more than " + std::to_string(MaxArrayLength));
  StoreValue(0, key);
  return 0;
}

// A length of 3 under BoughtItemsKeys deletes BoughtItemsKeys0 to BoughtItemsKeys2. A negative
// length deletes nothing and is set to 0.
void BaseProfile::ClearArray(std::string_view key) {
  const std::string name(key);
  const int n = ArrayLength(name);
  if (n == 0) return;
  // The deletions and the new length are written in the one save of StoreValue.
  for (int i = 0; i < n; ++i) ClearValue(name + std::to_string(i));
  StoreValue(0, name + ArrayLengthInteline);
}

void BaseProfile::AddNewGameNames(const std::string& owner, std::vector<std::string> names) {
  // Registering again under the same owner replaces its list rather than adding to it.
  Parts().names[owner] = std::move(names);
}

// An empty function counts as not set, and the step falls back to ClearByDefault.
void BaseProfile::SetNewGameStep(NewGameStep step, std::function<void()> clear) {
  Parts().steps[step] = std::move(clear);
}

namespace {
// What each step of the new game clears when no subsystem has set its own clear
// (one that also empties what it keeps in memory): the stored names are the new
// game's, so every step runs whichever subsystems the game is built with.
void ClearByDefault(BaseProfile::NewGameStep step) {
  using Step = BaseProfile::NewGameStep;
  switch (step) {
    case Step::CompletedTrainings: BaseProfile::ClearArray("CompletedTrainingsArray"); break;
    case Step::BoughtItems:
      BaseProfile::ClearArray("BoughtItemsKeys");
      BaseProfile::ClearArray("GemsBoughtItemsKeys");
      break;
    case Step::Loadout: BaseProfile::ClearValue("Loadout"); break;
    case Step::PlayerRelations:
      BaseProfile::ClearArray("PlayerRelationsFactions");
      BaseProfile::ClearArray("PlayerRelationsValues");
      break;
    case Step::PlayerInfo:
      // The player values are named by their store, which every game links.
      engine::log::Error("BaseProfile: the new game has no clear step for the player values");
      break;
    case Step::SurvivalRoulette:
      // Deleted by their plain names through AppPreferences, not through ClearValue as the loadout
      // is.
      for (const char* key : {"ChipsSurvival", "ChipsCheetSurvival"}) AppPreferences::DeleteKey(key);
      break;
    case Step::WaveRoulette:
      for (const char* key : {"ChipsWave", "ChipsCheetWave"}) AppPreferences::DeleteKey(key);
      break;
    case Step::ArenaTutorial: AppPreferences::DeleteKey("ArenaTutorial"); break;
  }
}
}  // namespace

void BaseProfile::ClearBaseProfileWithoutSystemSettings() {
  // One save for the whole reset: a kill on the way leaves the old game or the new one.
  AppPreferences::Transaction whole;
  for (const auto& [owner, names] : Parts().names)
    for (const std::string& name : names) ClearValue(name);
  for (const char* name : NewGameNames) ClearValue(name);
  // Steps run in the order of their numbers, which must go from 0 without gaps to ArenaTutorial as
  // the last; a step numbered after it would be passed over.
  for (int i = 0; i <= static_cast<int>(NewGameStep::ArenaTutorial); ++i) {
    const auto step = static_cast<NewGameStep>(i);
    auto it = Parts().steps.find(step);
    if (it != Parts().steps.end() && it->second)
      it->second();
    else
      ClearByDefault(step);
  }
  // If a step throws, this is not reached and the transaction's destructor puts the old game back.
  whole.Commit();
}

void BaseProfile::ClearProfile() { AppPreferences::DeleteAll(); }

// Kept as a double, while the music volume is a float; getter and setter have to agree on the
// type.
float BaseProfile::SoundVolume() { return static_cast<float>(ResolveValue<double>("SoundVolume", 1.0)); }
void BaseProfile::SetSoundVolume(float v) { StoreValue(static_cast<double>(v), "SoundVolume"); }
float BaseProfile::MusicVolume() { return ResolveValue<float>("MusicVolume", 1.0f); }
void BaseProfile::SetMusicVolume(float v) { StoreValue(v, "MusicVolume"); }
bool BaseProfile::SkipTraining() { return ResolveValue<bool>("SkipTraining", false); }
void BaseProfile::SetSkipTraining(bool v) { StoreValue(v, "SkipTraining"); }
