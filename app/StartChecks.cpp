#include "app/StartChecks.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace bayside {
namespace {

std::string Reason() { return std::strerror(errno); }

// The folder a new file at `path` would go into.
fs::path FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

std::string CheckWritableFolder(const fs::path& folder, bool mayCreate) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) {
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
      return "cannot write into the folder " + folder.string() + ": " + Reason();
    return {};
  }
  if (fs::exists(folder, ec)) return folder.string() + " is not a folder";
  if (!mayCreate) return "the folder " + folder.string() + " does not exist";
  // The store makes its folders; the nearest one that exists must take them.
  fs::path up = folder;
  while (!up.empty() && !fs::exists(up, ec) && up != up.parent_path()) up = up.parent_path();
  if (up.empty()) up = ".";
  return CheckWritableFolder(up, false);
}

}  // namespace

std::string CheckOutputFile(const std::string& path) {
  if (path.empty()) return "no file name given";
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::is_directory(st)) return path + " is a folder, not a file";
  if (fs::exists(st)) {
    if (::access(path.c_str(), W_OK) != 0) return "cannot write " + path + ": " + Reason();
    return {};
  }
  return CheckWritableFolder(FolderOf(path), false);
}

std::string CheckPrefsFile(const std::string& path) {
  if (path.empty()) return "no file name given";
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::is_directory(st)) return path + " is a folder, not a preferences file";
  if (!fs::exists(st)) return CheckWritableFolder(FolderOf(path), true);
  if (!fs::is_regular_file(st)) return path + " is not a regular file";
  if (::access(path.c_str(), R_OK | W_OK) != 0) return "cannot read and write " + path + ": " + Reason();
  if (fs::file_size(path, ec) == 0) return {};  // an empty file is a new store

  char header[16] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(header, sizeof header);
  if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0)
    return path + " is not a preferences store (not an SQLite database)";

  // Read-only and without creating anything: a database that is not ours stays exactly as it was.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return path + " cannot be read as a preferences store: " + why;
  }
  std::set<std::string> tables;
  std::set<std::string> columns;
  std::string error;
  auto collect = [&](const char* sql, std::set<std::string>& into) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      return;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      if (const auto* t = sqlite3_column_text(st, 0)) into.insert(reinterpret_cast<const char*>(t));
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
  };
  collect("SELECT name FROM sqlite_master WHERE type = 'table'", tables);
  if (error.empty() && tables.count("prefs")) collect("SELECT name FROM pragma_table_info('prefs')", columns);
  sqlite3_close(db);
  if (!error.empty()) return path + " cannot be read as a preferences store: " + error;
  tables.erase("prefs");
  if (!tables.empty())
    return path + " belongs to another program (it holds the table \"" + *tables.begin() + "\"); it is left as it is";
  if (!columns.empty() && columns != std::set<std::string>{"key", "kind", "value"})
    return path + " holds a \"prefs\" table that is not ours; it is left as it is";
  return {};
}

std::string CheckDataFolder(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return "there is no folder " + path;
  if (!fs::is_directory(path, ec)) return path + " is not a folder";
  if (!fs::is_directory(fs::path(path) / "scenes", ec))
    return path + " holds no scenes/ folder: it is not the game's data";
  return {};
}

std::vector<std::string> ScenesIn(const std::string& dataPath) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(dataPath) / "scenes", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") out.push_back(it->path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace bayside
