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

  // Changes that belong together, saved as one: while a transaction is open a
  // Save only waits, and the outermost Commit writes every change in one save of
  // the store, so a process killed on the way leaves all of them or none. A
  // transaction ended without Commit (an exception on the way) puts back the
  // values the store held when it began. Transactions nest; the outermost one
  // decides.
  //   AppPreferences::Transaction whole;
  //   ...any number of stores and deletions, each with its own Save...
  //   whole.Commit();
  class Transaction {
   public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

   private:
    bool outermost_ = false;
    bool done_ = false;
  };
  static bool InTransaction();
};
