#pragma once
// The typed profile store over the preferences store. Every value lives under
// "v1_3_" + its name as a compact JSON text naming its type (see
// DorvoSerializier), and every write is flushed at once. Arrays are a length
// value (name + "Length") plus one value per element (name + index).
//
//   int q = BaseProfile::ResolveValue<int>("QualityLevel", 6);
//   BaseProfile::StoreValue(loadout, "Loadout");
#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/AppPreferences.h"
#include "core/DorvoSerializier.h"
#include "engine/json/Serializer.h"

// The profile names of the system settings, which a new game leaves in place.
enum class SystemSettingsList {
  QualityLevel = 0,
  FarClipPlane = 1,
  SoundVolume = 2,
  MusicVolume = 3,
  PerformanceDetected = 4
};

class BaseProfile {
 public:
  static constexpr const char* SerializationPrefix = "v1_3_";
  static constexpr const char* ArrayLengthInteline = "Length";
  // Where an unreadable stored text is kept before the default replaces it.
  static constexpr const char* UnreadableSuffix = "_unreadable";
  // A stored array length above this is damage, not data: it is refused as
  // unreadable instead of walking billions of keys.
  static constexpr int MaxArrayLength = 100000;

  class NullValueStoredExeption : public std::exception {};

  static std::string Key(std::string_view name) { return SerializationPrefix + std::string(name); }

  template <class T>
  static void StoreValue(const T& value, std::string_view key) {
    AppPreferences::SetString(Key(key), DorvoSerializier::JSONSerialize(value));
    AppPreferences::Save();
  }

  // Values and arrays written in one save, so a process killed on the way
  // leaves all of them as they were or all of them new. Every text is made when
  // it is added; nothing reaches the store before Commit.
  //   BaseProfile::Batch b;
  //   b.Array(keys, "BoughtItemsKeys").Array(values, "BoughtItemsValues").Commit();
  class Batch {
   public:
    template <class T>
    Batch& Value(const T& value, std::string_view key) {
      texts_.emplace_back(Key(key), DorvoSerializier::JSONSerialize(value));
      return *this;
    }
    template <class T>
    Batch& Array(const std::vector<T>& values, std::string_view key) {
      const std::string name(key);
      Value(static_cast<int>(values.size()), name + ArrayLengthInteline);
      for (size_t i = 0; i < values.size(); ++i) {
        // std::vector<bool> hands out proxies.
        const T& v = values[i];
        Value(v, name + std::to_string(i));
      }
      return *this;
    }
    void Commit();

   private:
    std::vector<std::pair<std::string, std::string>> texts_;
  };

  // The stored value; a missing or unreadable one gives the default, which is
  // stored (an unreadable text is first kept under the key + "_unreadable").
  // A readable value of another type is left alone: a warning, and the default.
  template <class T>
  static T ResolveValue(std::string_view key, const T& defaultValue) {
    const std::string text = AppPreferences::GetString(Key(key), "");
    std::string failure;
    // A type asked for is known, whether or not this process ever wrote one.
    engine::json::MakeKnown<T>();
    try {
      const engine::json::Boxed value = DorvoSerializier::JSONDeserialize(text);
      if (IsConvertible(value)) {
        if constexpr (IsPlain<T>())
          return To<T>(value);
        else
          return WrongType(key, value.type, defaultValue);
      }
      if (value.content.isNull()) {
        StoreValue(defaultValue, key);
        return defaultValue;
      }
      if constexpr (IsPlain<T>()) {
        return WrongType(key, value.type, defaultValue);
      } else {
        if (!value.type.empty() && value.type != engine::json::Traits<T>::Name())
          return WrongType(key, value.type, defaultValue);
        return engine::json::FromBoxed<T>(value);
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
    KeepUnreadable(key, text, failure);
    StoreValue(defaultValue, key);
    return defaultValue;
  }

  // The stored value, or nothing (logged) when none can be read; writes nothing.
  template <class T>
  static std::optional<T> ResolveValueWitoutDefault(std::string_view key) {
    engine::json::MakeKnown<T>();
    bool failed = false;
    auto v = ReadStored<T>(key, failed);
    if (failed) engine::log::Info("BaseProfile: Error loading value with key = {}", Key(key));
    return v;
  }

  // The stored value; throws NullValueStoredExeption when nothing readable is stored.
  template <class T>
  static T GetValue(std::string_view key) {
    if (!AppPreferences::HasKey(Key(key))) throw NullValueStoredExeption();
    engine::json::MakeKnown<T>();
    try {
      const engine::json::Boxed value = DorvoSerializier::JSONDeserialize(AppPreferences::GetString(Key(key), ""));
      if (value.content.isNull()) throw NullValueStoredExeption();
      if (auto v = Read<T>(value)) return *v;
    } catch (const NullValueStoredExeption&) {
      throw;
    } catch (const std::exception&) {
    }
    throw NullValueStoredExeption();
  }

  // Converts a stored primitive, text or enumeration value: numbers between
  // numeric types (rounding half to even), texts parsed as numbers, an
  // enumeration only to its own type. Throws engine::json::ConversionError.
  template <class T>
  static T To(const engine::json::Boxed& value);

  static bool HasKey(std::string_view key) { return AppPreferences::HasKey(Key(key)); }
  static void ClearValue(std::string_view key) { AppPreferences::DeleteKey(Key(key)); }

  // The length and every element in one save.
  template <class T>
  static void StoreArray(const std::vector<T>& values, std::string_view key) {
    Batch().Array(values, key).Commit();
  }
  // Nothing for a length of 0 (which is stored when missing). An element that
  // cannot be read is logged and read as T's default in its place, so arrays
  // stored side by side stay aligned.
  template <class T>
  static std::optional<std::vector<T>> ResolveArray(std::string_view key) {
    const std::string name(key);
    const int n = ArrayLength(name);
    if (n == 0) return std::nullopt;
    std::vector<T> out;
    if (n < 0) return out;
    out.reserve(static_cast<size_t>(n));
    engine::json::MakeKnown<T>();
    // A damaged long array names its first few faults, not every one.
    constexpr int kLoggedFaults = 10;
    int faults = 0;
    for (int i = 0; i < n; ++i) {
      const std::string element = name + std::to_string(i);
      bool failed = false;
      auto v = ReadStored<T>(element, failed);
      if (failed && ++faults <= kLoggedFaults)
        engine::log::Info("BaseProfile: Error loading value with key = {}", Key(element));
      out.push_back(v ? std::move(*v) : T{});
    }
    if (faults > kLoggedFaults)
      engine::log::Info("BaseProfile: {} more elements of {} could not be loaded", faults - kLoggedFaults, Key(name));
    return out;
  }
  static void ClearArray(std::string_view key);
  template <class T>
  static void StoreLastElementOfArray(const T& value, std::string_view key) {
    const std::string name(key);
    const int n = std::max(ArrayLength(name), 0);
    if (n >= MaxArrayLength) {
      engine::log::Error("BaseProfile: the array {} holds {} elements already; {} is not added", Key(name), n,
                         Key(name + std::to_string(n)));
      return;
    }
    Batch().Value(n + 1, name + ArrayLengthInteline).Value(value, name + std::to_string(n)).Commit();
  }

  // The new game: clears the profile but keeps the system settings, all of it
  // in one save of the store.
  static void ClearBaseProfileWithoutSystemSettings();
  // The full wipe.
  static void ClearProfile();

  static float SoundVolume();
  static void SetSoundVolume(float v);
  static float MusicVolume();
  static void SetMusicVolume(float v);
  static bool SkipTraining();
  static void SetSkipTraining(bool v);

  // The names a new game deletes itself: the quest status map, the quest arrow
  // switch and the skip-training switch.
  static constexpr const char* NewGameNames[] = {"QwestStatus", "QwestArrow", "SkipTraining"};
  // Other subsystems take part in the new game: the profile names they own
  // (character stats, weapon names) and the clear steps that also empty what
  // they hold in memory. The steps run in the order of NewGameStep; a step no
  // subsystem sets clears its stored values by their names (a null clear goes
  // back to that).
  enum class NewGameStep {
    CompletedTrainings,
    BoughtItems,
    Loadout,
    PlayerRelations,
    PlayerInfo,
    SurvivalRoulette,
    WaveRoulette,
    ArenaTutorial
  };
  static void AddNewGameNames(const std::string& owner, std::vector<std::string> names);
  static void SetNewGameStep(NewGameStep step, std::function<void()> clear);

 private:
  template <class T>
  static constexpr bool IsPlain() {
    return std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>;
  }
  static bool IsConvertible(const engine::json::Boxed& value);
  // The stored length of an array (0 stored when missing); a length above
  // MaxArrayLength is kept aside as unreadable and 0 replaces it.
  static int ArrayLength(const std::string& name);
  static void KeepUnreadable(std::string_view key, const std::string& text, const std::string& why);
  static void WarnWrongType(std::string_view key, const std::string& stored, const std::string& asked);
  template <class T>
  static T WrongType(std::string_view key, const std::string& stored, const T& def) {
    WarnWrongType(key, stored, engine::json::Traits<T>::Name());
    return def;
  }
  // The stored value under the key; `failed` tells a missing or unreadable text
  // from a stored null.
  template <class T>
  static std::optional<T> ReadStored(std::string_view key, bool& failed) {
    const std::string k = Key(key);
    // A missing element of a long array costs no parse.
    if (!AppPreferences::HasKey(k)) {
      failed = true;
      return std::nullopt;
    }
    try {
      const engine::json::Boxed value = DorvoSerializier::JSONDeserialize(AppPreferences::GetString(k, ""));
      auto v = Read<T>(value);
      failed = !v && !value.content.isNull();
      return v;
    } catch (const std::exception&) {
      failed = true;
      return std::nullopt;
    }
  }
  template <class T>
  static std::optional<T> Read(const engine::json::Boxed& value) {
    if (IsConvertible(value)) {
      if constexpr (IsPlain<T>())
        return To<T>(value);
      else
        return std::nullopt;
    }
    if (value.content.isNull()) return std::nullopt;
    if constexpr (IsPlain<T>()) {
      return std::nullopt;
    } else {
      if (!value.type.empty() && value.type != engine::json::Traits<T>::Name()) return std::nullopt;
      return engine::json::FromBoxed<T>(value);
    }
  }

  // The pieces of To: the stored value as a number, a truth value or a text.
  static std::int64_t ToInteger(const engine::json::Boxed& v, std::int64_t min, std::int64_t max);
  static double ToDouble(const engine::json::Boxed& v);
  static bool ToBool(const engine::json::Boxed& v);
  static std::string ToText(const engine::json::Boxed& v);
  static bool IsEnum(const engine::json::Boxed& v);
};

template <class T>
T BaseProfile::To(const engine::json::Boxed& value) {
  using engine::json::ConversionError;
  if constexpr (std::is_enum_v<T>) {
    // An untagged value (or one written before its enum was declared) reads as the enum asked.
    if (!value.type.empty() && value.type != engine::json::Traits<T>::Name())
      throw ConversionError("a " + value.type + " does not convert to " + engine::json::Traits<T>::Name());
    T v{};
    engine::json::Reader r;
    engine::json::Traits<T>::Read(value.content, v, r);
    return v;
  } else if constexpr (std::is_same_v<T, bool>) {
    return ToBool(value);
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(ToInteger(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(ToDouble(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ToText(value);
  } else {
    static_assert(sizeof(T) == 0, "To converts to numbers, truth values, texts and enumerations");
  }
}
