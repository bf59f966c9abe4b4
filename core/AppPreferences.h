#pragma once
// The thin wrapper over the preferences store for plain, unprefixed keys.
#include <string>
#include <string_view>

class AppPreferences {
 public:
  static std::string GetString(std::string_view key, std::string_view def = {});
  static int GetInt(std::string_view key, int def = 0);
  static float GetFloat(std::string_view key, float def = 0);
  static void SetString(std::string_view key, std::string_view value);
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void Save();
  // Deletes every key, then zeroes money and gems so the displays refresh.
  static void DeleteAll();
};
