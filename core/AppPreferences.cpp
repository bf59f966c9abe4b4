/*
 * Passes plain keys straight to the preferences store and adds transactions on top. The outermost
 * transaction copies the whole store when it opens, and while one is open Save does nothing. Its
 * Commit drops the copy and saves once; its destructor, without a commit, writes the copy back.
 * The depth and the copy live in one static object that all transactions share.
 */
#include "core/AppPreferences.h"

#include "core/ChannelTool.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

#include <map>
#include <variant>

namespace {
using StoredValue = std::variant<std::string, int, float>;
struct OpenTransaction {
  int depth = 0;
  // What the store held when the outermost transaction began.
  std::map<std::string, StoredValue> before;
};
OpenTransaction& Open() {
  static OpenTransaction t;
  return t;
}
}  // namespace

std::string AppPreferences::GetString(std::string_view key, std::string_view def) { return engine::Prefs::GetString(key, def); }
int AppPreferences::GetInt(std::string_view key, int def) { return engine::Prefs::GetInt(key, def); }
float AppPreferences::GetFloat(std::string_view key, float def) { return engine::Prefs::GetFloat(key, def); }
void AppPreferences::SetString(std::string_view key, std::string_view value) { engine::Prefs::SetString(key, value); }
void AppPreferences::SetInt(std::string_view key, int value) { engine::Prefs::SetInt(key, value); }
void AppPreferences::SetFloat(std::string_view key, float value) { engine::Prefs::SetFloat(key, value); }
bool AppPreferences::HasKey(std::string_view key) { return engine::Prefs::HasKey(key); }
void AppPreferences::DeleteKey(std::string_view key) { engine::Prefs::DeleteKey(key); }

void AppPreferences::Save() {
  // An open transaction writes everything at its commit.
  if (Open().depth > 0) return;
  engine::Prefs::Save();
}

void AppPreferences::DeleteAll() {
  engine::Prefs::DeleteAll();
  // Adding the negated balance brings it to zero: with 250 left, -250 is added.
  ChannelTool::AddMoney(-ChannelTool::GetMoney());
  ChannelTool::AddGems(-ChannelTool::GetGems());
}

bool AppPreferences::InTransaction() { return Open().depth > 0; }

AppPreferences::Transaction::Transaction() {
  OpenTransaction& t = Open();
  // The old depth decides: 0 makes this the outermost one, while a nested one only raises the
  // count and copies nothing.
  outermost_ = t.depth++ == 0;
  if (!outermost_) return;
  t.before.clear();
  engine::prefs::Store& store = engine::Prefs::Get();
  for (const std::string& key : store.Keys()) {
    // Each value is kept in its own kind, so a rollback restores an int as an int; a key without a
    // known kind is read as text.
    switch (store.KindOf(key).value_or(engine::prefs::Kind::String)) {
      case engine::prefs::Kind::Int: t.before.emplace(key, store.GetInt(key)); break;
      case engine::prefs::Kind::Float: t.before.emplace(key, store.GetFloat(key)); break;
      default: t.before.emplace(key, store.GetString(key)); break;
    }
  }
}

void AppPreferences::Transaction::Commit() {
  if (done_) return;
  done_ = true;
  if (!outermost_) return;
  OpenTransaction& t = Open();
  // Nested transactions must have ended by now, since each of their destructors takes one off the
  // depth.
  t.depth = 0;
  t.before.clear();
  engine::Prefs::Save();
}

AppPreferences::Transaction::~Transaction() {
  OpenTransaction& t = Open();
  if (!outermost_) {
    --t.depth;
    return;
  }
  if (done_) return;
  t.depth = 0;
  // Ended without its commit: the store goes back to what it held, so no later
  // save writes half of these changes.
  engine::prefs::Store& store = engine::Prefs::Get();
  // Keys added since the start have no old value to return to, so they are deleted.
  for (const std::string& key : store.Keys())
    if (!t.before.count(key)) store.DeleteKey(key);
  for (const auto& [key, value] : t.before) {
    if (auto* s = std::get_if<std::string>(&value))
      store.SetString(key, *s);
    else if (auto* i = std::get_if<int>(&value))
      store.SetInt(key, *i);
    else
      store.SetFloat(key, std::get<float>(value));
  }
  t.before.clear();
  engine::log::Warning("preferences: changes that belong together were not finished; the values before them are kept");
}
