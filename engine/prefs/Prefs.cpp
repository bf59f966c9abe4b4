/*
 * Loads every row of one SQLite table into a map when a store opens, so later reads and writes
 * touch only memory until a save. Setters and deletes change the map and note the key; saving then
 * writes just the noted keys. The static facade holds one current store, opens it lazily, and
 * turns failed saves into a logged, remembered state instead of an exception. One mutex guards a
 * store's values, another the current store and wanted path, a third the save state. Changes also
 * move a global count that caching readers compare.
 */
#include "engine/prefs/Prefs.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <variant>

namespace fs = std::filesystem;

namespace engine::prefs {
namespace {

// Bumped by every store's changes and by every store made: a reader that caches
// a value by this count never mistakes one store's contents for another's.
std::atomic<std::uint64_t> revision{0};

using Value = std::variant<std::string, int, float>;

// The variant's alternatives stand in the order of Kind's numbers: a Value holding the int 7 has
// index 1, which is Kind::Int. The same number is written to the file, so reordering either one
// would misread rows already saved.
Kind KindOfValue(const Value& v) { return static_cast<Kind>(v.index()); }

// Owns one prepared statement for its scope. Test it before use: a failed prepare leaves it null,
// and finalizing null is a no-op. It must be gone before the connection closes, since
// sqlite3_close refuses while statements are alive.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  const char* error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Removes what opening a store made: the file with its write-ahead files, then
// the folders, innermost first and only while they are empty.
void RemoveMade(const std::vector<std::string>& made, const std::string& file) {
  // The error code overload keeps removal from throwing, as this also runs while another failure
  // is being reported.
  std::error_code ec;
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (*it == file)
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file + suffix, ec);
    else
      fs::remove(*it, ec);  // fails, harmlessly, on a folder that is not empty
  }
}

}  // namespace

struct Store::Impl {
  sqlite3* db = nullptr;
  mutable std::mutex mutex;
  // The transparent comparison lets a string_view be looked up without building a string. It also
  // makes Keys come out sorted.
  std::map<std::string, Value, std::less<>> values;
  // Keys set or deleted since the last save. Whether a key is still in values decides if the save
  // inserts or deletes its row.
  std::set<std::string, std::less<>> changed;
  // The whole table is to be emptied before the changed keys are written.
  bool clearAll = false;

  // Reads SQLite's message from the live handle, so it has to be called before the handle is
  // closed.
  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw PrefsError("the preferences store " + path + " " + what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
  }
  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

Store::Store(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
  revision.fetch_add(1, std::memory_order_relaxed);
  if (path_.empty()) throw PrefsError("the preferences store needs a file name");
  // This must run before the folders are created, or all of them would seem to have been there.
  // For a/b/prefs.db with only a present, made_ becomes a/b, then a/b/prefs.db.
  std::error_code ec;
  // The folders it is about to make, outermost first, then the file itself.
  for (fs::path up = fs::path(path_).parent_path(); !up.empty() && !fs::exists(up, ec); up = up.parent_path()) {
    made_.insert(made_.begin(), up.string());
    // A root is its own parent, so without this stop the walk up would never end.
    if (up == up.parent_path()) break;
  }
  if (!fs::exists(path_, ec)) made_.push_back(path_);
  const fs::path parent = fs::path(path_).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  // A store that could not be opened leaves nothing behind that it made.
  auto unmake = [this] {
    RemoveMade(made_, path_);
    made_.clear();
  };
  if (sqlite3_open_v2(path_.c_str(), &impl_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; it carries the message and still
    // has to be closed.
    std::string why = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
    sqlite3_close(impl_->db);
    impl_->db = nullptr;
    unmake();
    throw PrefsError("the preferences store " + path_ + " cannot be opened: " + why);
  }
  try {
    sqlite3_busy_timeout(impl_->db, 5000);
    // The write-ahead log keeps the last committed save readable whenever a
    // writer dies; FULL syncs each commit so a save is on the device when it returns.
    Statement wal(impl_->db, "PRAGMA journal_mode=WAL");
    if (!wal || sqlite3_step(wal.get()) != SQLITE_ROW) impl_->Fail(path_, "is not a preferences database");
    if (!impl_->Exec("PRAGMA synchronous=FULL") ||
        !impl_->Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID"))
      impl_->Fail(path_, "cannot be prepared");
    Statement read(impl_->db, "SELECT key, kind, value FROM prefs");
    if (!read) impl_->Fail(path_, "cannot be read");
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
      if (!k) continue;
      const int kind = sqlite3_column_int(read.get(), 1);
      // The length comes from SQLite, not from a terminator, so a key with an embedded zero byte
      // survives.
      std::string key(k, static_cast<size_t>(sqlite3_column_bytes(read.get(), 0)));
      switch (static_cast<Kind>(kind)) {
        case Kind::String: {
          const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 2));
          impl_->values[key] = std::string(s ? s : "", static_cast<size_t>(sqlite3_column_bytes(read.get(), 2)));
          break;
        }
        case Kind::Int: impl_->values[key] = sqlite3_column_int(read.get(), 2); break;
        case Kind::Float: impl_->values[key] = static_cast<float>(sqlite3_column_double(read.get(), 2)); break;
        // The row is only left out of memory. It stays in the file until its key is set or
        // everything is deleted, because a save touches changed keys alone.
        default: log::Warning("preferences store {}: key \"{}\" has an unknown kind {}, ignored", path_, key, kind);
      }
    }
    // Any end but SQLITE_DONE means the rows were cut short, and a partial load must not pass for
    // the whole store.
    if (rc != SQLITE_DONE) impl_->Fail(path_, "cannot be read");
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the handle is closed here.
    // Unwinding has already finalized the statements declared in the try block.
    sqlite3_close(impl_->db);
    impl_->db = nullptr;
    unmake();
    throw;
  }
}

// Closes without saving: changes still pending are lost unless the owner called Save first.
Store::~Store() {
  if (impl_ && impl_->db) sqlite3_close(impl_->db);
}

std::string Store::GetString(std::string_view key, std::string_view def) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end() || !std::holds_alternative<std::string>(it->second)) return std::string(def);
  return std::get<std::string>(it->second);
}

int Store::GetInt(std::string_view key, int def) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end() || !std::holds_alternative<int>(it->second)) return def;
  return std::get<int>(it->second);
}

// No conversion between kinds: a key set with SetInt to 3 gives def here, not 3.
float Store::GetFloat(std::string_view key, float def) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end() || !std::holds_alternative<float>(it->second)) return def;
  return std::get<float>(it->second);
}

std::optional<Kind> Store::KindOf(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  return KindOfValue(it->second);
}

// True for a value of whatever kind, so a key can exist while a getter of another type returns its
// default.
bool Store::HasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->values.find(key) != impl_->values.end();
}

std::vector<std::string> Store::Keys() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> keys;
  keys.reserve(impl_->values.size());
  for (auto& [k, v] : impl_->values) keys.push_back(k);
  return keys;
}

// Shared by the three setters. The value, its changed mark and the count move under one lock, so a
// save sees the value and its mark together. Setting an equal value still counts as a change.
template <class V> void Store::Put(std::string_view key, V value) {
  Impl& impl = *impl_;
  std::lock_guard lock(impl.mutex);
  auto it = impl.values.find(key);
  if (it == impl.values.end()) it = impl.values.emplace(std::string(key), Value{}).first;
  it->second = std::move(value);
  impl.changed.emplace(key);
  revision.fetch_add(1, std::memory_order_relaxed);
}

void Store::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
void Store::SetInt(std::string_view key, int value) { Put(key, value); }
void Store::SetFloat(std::string_view key, float value) { Put(key, value); }

void Store::DeleteKey(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  // Deleting an absent key leaves nothing to save and does not move the count.
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  impl_->changed.emplace(key);
  revision.fetch_add(1, std::memory_order_relaxed);
}

void Store::DeleteAll() {
  std::lock_guard lock(impl_->mutex);
  impl_->values.clear();
  // Earlier marks are moot once the table is emptied. Keys set afterwards are marked anew and
  // written after the clearing, so DeleteAll followed by SetInt leaves just that one row.
  impl_->changed.clear();
  impl_->clearAll = true;
  revision.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t Revision() { return revision.load(std::memory_order_relaxed); }

bool Store::HasUnsavedChanges() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->clearAll || !impl_->changed.empty();
}

void Store::Save() {
  std::lock_guard lock(impl_->mutex);
  Impl& m = *impl_;
  if (!m.clearAll && m.changed.empty()) return;
  // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
  // halfway through the rows.
  if (!m.Exec("BEGIN IMMEDIATE")) m.Fail(path_, "cannot start a save");
  auto abort = [&](const char* what) {
    // Read the message before the rollback replaces it.
    const std::string why = sqlite3_errmsg(m.db);
    m.Exec("ROLLBACK");
    throw PrefsError("the preferences store " + path_ + " " + what + ": " + why);
  };
  if (m.clearAll && !m.Exec("DELETE FROM prefs")) abort("cannot be cleared");
  {
    // The inner scope finalizes both statements before the commit.
    Statement put(m.db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)");
    Statement del(m.db, "DELETE FROM prefs WHERE key = ?");
    if (!put || !del) abort("cannot be written");
    for (const std::string& key : m.changed) {
      auto it = m.values.find(key);
      sqlite3_stmt* s = it == m.values.end() ? del.get() : put.get();
      // A statement that has been stepped refuses new bindings until it is reset.
      sqlite3_reset(s);
      // SQLITE_STATIC makes no copy: the text stays in the set and the map, which the held mutex
      // keeps unchanged through the step.
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (it != m.values.end()) {
        const Value& v = it->second;
        sqlite3_bind_int(s, 2, static_cast<int>(KindOfValue(v)));
        if (auto* str = std::get_if<std::string>(&v))
          sqlite3_bind_text(s, 3, str->data(), static_cast<int>(str->size()), SQLITE_STATIC);
        else if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(s, 3, *i);
        else sqlite3_bind_double(s, 3, static_cast<double>(std::get<float>(v)));
      }
      if (sqlite3_step(s) != SQLITE_DONE) abort("cannot be written");
    }
  }
  if (!m.Exec("COMMIT")) abort("cannot finish a save");
  // Marks are dropped only after the commit, so a save that threw earlier is repeated in full by
  // the next one.
  m.changed.clear();
  m.clearAll = false;
}

std::string DefaultPath() { return (fs::path(app::Application::PersistentDataPath()) / "prefs.db").string(); }

}  // namespace engine::prefs

namespace engine {
namespace {
std::mutex facadeMutex;
std::unique_ptr<prefs::Store>& Current() {
  static std::unique_ptr<prefs::Store> store;
  return store;
}
// The file last asked for: a store that failed to open is retried at the same
// file, never quietly replaced by the default one.
std::string& Wanted() {
  static std::string path;
  return path;
}
}  // namespace

void Prefs::Open(const std::string& path) {
  std::lock_guard lock(facadeMutex);
  Wanted() = path.empty() ? prefs::DefaultPath() : path;
  // The new store opens before the old one is saved and replaced. If opening throws, the old store
  // stays current, though the wanted path already names the new file.
  auto next = std::make_unique<prefs::Store>(Wanted());
  if (auto& cur = Current()) cur->Save();
  Current() = std::move(next);
}

void Prefs::Close() {
  std::lock_guard lock(facadeMutex);
  auto& cur = Current();
  if (!cur) return;
  // Kept open when its changes cannot be written: closing would lose them.
  cur->Save();
  cur.reset();
  prefs::revision.fetch_add(1, std::memory_order_relaxed);
}

bool Prefs::IsOpen() {
  std::lock_guard lock(facadeMutex);
  return Current() != nullptr;
}

prefs::Store& Prefs::Get() {
  std::lock_guard lock(facadeMutex);
  auto& cur = Current();
  // A failed open throws and leaves no current store, so the next call tries again.
  if (!cur) cur = std::make_unique<prefs::Store>(Wanted().empty() ? prefs::DefaultPath() : Wanted());
  return *cur;
}

namespace {
// Has its own mutex, which Save releases before it calls Get and writes, so it is never held
// together with the facade's.
struct SaveState {
  std::mutex mutex;
  bool held = false;
  std::string failure;  // of the last save; empty after one that succeeded
  int failedInARow = 0;
};
SaveState& Saves() {
  static SaveState s;
  return s;
}
}  // namespace

void Prefs::Save() {
  SaveState& st = Saves();
  if (std::lock_guard lock(st.mutex); st.held) return;
  prefs::Store* store = nullptr;
  try {
    store = &Get();
    store->Save();
  } catch (const prefs::PrefsError& e) {
    // Three failed saves and then a good one log one error here, then one warning that counts 3.
    std::lock_guard lock(st.mutex);
    // Once per run of failures: a full disk fails every save until space returns.
    if (st.failedInARow++ == 0)
      log::Error("{}; the values are kept and written at the next save that succeeds", e.what());
    st.failure = e.what();
    return;
  }
  std::lock_guard lock(st.mutex);
  if (st.failedInARow > 0)
    log::Warning("the preferences store {} is saved again, after {} failed save{}", store->path(), st.failedInARow,
                 st.failedInARow == 1 ? "" : "s");
  st.failedInARow = 0;
  st.failure.clear();
}

std::string Prefs::SaveFailure() {
  std::lock_guard lock(Saves().mutex);
  return Saves().failure;
}

void Prefs::HoldSaves() {
  std::lock_guard lock(Saves().mutex);
  Saves().held = true;
}

void Prefs::ReleaseSaves() {
  {
    // The block ends the lock before Save, which takes the same non-recursive mutex.
    std::lock_guard lock(Saves().mutex);
    if (!Saves().held) return;
    Saves().held = false;
  }
  // Without this test Save would open a store, perhaps creating its file, with nothing to write.
  if (IsOpen()) Save();
}

void Prefs::Abandon() {
  std::unique_ptr<prefs::Store> store;
  {
    std::lock_guard lock(facadeMutex);
    // The file asked for stays wanted: a later use opens it again, never the default one.
    store = std::move(Current());
  }
  {
    std::lock_guard lock(Saves().mutex);
    Saves().held = false;
    Saves().failure.clear();
    Saves().failedInARow = 0;
  }
  if (!store) return;
  // Both are copied because they live in the store, which has to close its file before that file
  // is removed. When the file existed beforehand the list is empty and nothing is deleted.
  const std::vector<std::string> made = store->made();
  const std::string path = store->path();
  store.reset();
  prefs::RemoveMade(made, path);
  prefs::revision.fetch_add(1, std::memory_order_relaxed);
}

namespace {
// Points the store at the runtime's --prefs file, and writes what is pending when play ends.
struct PrefsService : Service {
  // Prefs::Save handles only PrefsError itself; the catch keeps other exceptions from leaving a
  // destructor, which would end the process.
  ~PrefsService() override {
    if (!Prefs::IsOpen()) return;
    try {
      Prefs::Save();
    } catch (const std::exception& e) {
      log::Error("{}", e.what());
    }
  }
};
}  // namespace

// Without a path in the options nothing is opened here; the first Get does it. A failing Open
// throws out of this factory.
ENGINE_SERVICE("prefs", -100, [](Runtime& rt) -> std::unique_ptr<Service> {
  if (!rt.options().prefsPath.empty()) Prefs::Open(rt.options().prefsPath);
  return std::make_unique<PrefsService>();
});

}  // namespace engine
