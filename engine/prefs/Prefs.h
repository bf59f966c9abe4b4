#pragma once
// The preferences store: string, int and float values by key, kept in memory and
// written to one SQLite database file by an explicit Save. A save is one
// transaction, so a process killed at any moment leaves either the values of
// the previous save or those of the new one.
//
//   engine::Prefs::SetInt("appLaunchCount", n);
//   engine::Prefs::Save();
//
// The store lives in the user's data folder (prefs.db under XDG_DATA_HOME/bayside,
// or ~/.local/share/bayside) unless Open names another file (the app's --prefs).
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::prefs {

// A store that cannot be opened, read or written.
class PrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Kind { String = 0, Int = 1, Float = 2 };

// One store over one database file.
class Store {
 public:
  // Opens (creating when missing) the database file; throws PrefsError when it
  // cannot be opened or is not a preferences database. Nothing stored is touched.
  explicit Store(std::string path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::string& path() const { return path_; }
  // The folders and the file that opening the store made, outermost first
  // (empty when the file was there already).
  const std::vector<std::string>& made() const { return made_; }

  // A key holding another kind of value reads as missing.
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  std::optional<Kind> KindOf(std::string_view key) const;
  bool HasKey(std::string_view key) const;
  std::vector<std::string> Keys() const;

  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every change since the last save in one transaction. On failure the
  // file keeps the previous save, the changes stay pending, and PrefsError is thrown.
  void Save();
  bool HasUnsavedChanges() const;

 private:
  struct Impl;
  template <class V> void Put(std::string_view key, V value);
  std::string path_;
  std::vector<std::string> made_;
  std::unique_ptr<Impl> impl_;
};

// A count that moves whenever any value of any store may have changed (a set, a
// delete, a store opened or closed): a value read from the store and kept may be
// used for as long as the count stands still, so hot paths need not read again.
std::uint64_t Revision();

// The file the store uses when none is named: prefs.db in the user's data folder.
std::string DefaultPath();

}  // namespace engine::prefs

namespace engine {

// The game's store, opened on first use at the default path unless Open named a file.
class Prefs {
 public:
  // Opens the store at a file (empty: the default path); pending changes of a
  // store already open are saved first. Throws prefs::PrefsError.
  static void Open(const std::string& path = {});
  // Saves pending changes and closes the store.
  static void Close();
  static bool IsOpen();
  static prefs::Store& Get();

  static std::string GetString(std::string_view key, std::string_view def = {}) { return Get().GetString(key, def); }
  static int GetInt(std::string_view key, int def = 0) { return Get().GetInt(key, def); }
  static float GetFloat(std::string_view key, float def = 0) { return Get().GetFloat(key, def); }
  static bool HasKey(std::string_view key) { return Get().HasKey(key); }
  static void SetString(std::string_view key, std::string_view v) { Get().SetString(key, v); }
  static void SetInt(std::string_view key, int v) { Get().SetInt(key, v); }
  static void SetFloat(std::string_view key, float v) { Get().SetFloat(key, v); }
  static void DeleteKey(std::string_view key) { Get().DeleteKey(key); }
  static void DeleteAll() { Get().DeleteAll(); }

  // Writes what is pending. A save that fails (a full disk, a file turned
  // read-only) does not throw: the first failure in a row is logged, the values
  // stay in memory and go out with the next save that succeeds.
  static void Save();
  // Why the last save failed; empty once a save has succeeded (or none failed).
  static std::string SaveFailure();

  // While saves are held they only keep the values pending, so that a start
  // refused halfway writes nothing. Releasing saves what is pending.
  static void HoldSaves();
  static void ReleaseSaves();
  // Closes the store without saving what is pending, and removes its file when
  // opening it made the file: a refused start leaves no new store behind.
  static void Abandon();
};

}  // namespace engine
