#include "app/StartChecks.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace bayside {
namespace {

// Free space a store needs beside it: the 32 KiB -shm file and a few saves' worth of -wal.
constexpr std::uintmax_t kStoreRoom = 64 * 1024;
// A live store copied aside to be looked into is no larger than this.
constexpr std::uintmax_t kMaxCopiedStore = 64ull << 20;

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

// Where a write-ahead-log database keeps its latest commits until they are copied back.
bool HasLiveLog(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path + "-wal", ec);
  return !ec && size > 0;
}

// A file name as an SQLite URI path (which gives '%', '?' and '#' their own meanings).
std::string UriOf(const std::string& path) {
  std::string uri = "file:";
  const std::string abs = fs::absolute(path).string();
  static const char* const hex = "0123456789ABCDEF";
  for (const unsigned char c : abs) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

// The tables of a database and the columns of its "prefs" table. The file is
// opened as immutable, so that SQLite makes no -wal or -shm file beside it and
// changes nothing; a database whose latest commits still sit in its -wal file is
// read from a private copy of the two, for the same reason.
std::string ReadSchema(const std::string& path, std::set<std::string>& tables, std::set<std::string>& columns) {
  std::string uri = UriOf(path) + "?immutable=1";
  fs::path copyDir;
  struct RemoveCopy {
    fs::path& dir;
    ~RemoveCopy() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  } removeCopy{copyDir};
  if (HasLiveLog(path)) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec) + fs::file_size(path + "-wal", ec);
    if (size > kMaxCopiedStore)
      return "it is in use or was not closed (its -wal file holds commits), and it is too large to look into safely";
    std::string tmpl = (fs::temp_directory_path(ec) / "bayside-check-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return "no private folder to look into it: " + Reason();
    copyDir = tmpl;
    const fs::path copy = copyDir / "store.db";
    fs::copy_file(path, copy, ec);
    if (ec) return "it could not be copied to look into it (" + ec.message() + ")";
    fs::copy_file(path + "-wal", copy.string() + "-wal", ec);
    if (!ec) {
      uri = UriOf(copy.string());
    } else if (HasLiveLog(path)) {
      return "it could not be copied to look into it (" + ec.message() + ")";
    }
    // Otherwise its last user closed it meanwhile, which leaves the file whole.
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return why;
  }
  std::string error;
  auto collect = [&](const char* sql, std::set<std::string>& into) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      return;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
      if (const auto* t = sqlite3_column_text(stmt, 0)) into.insert(reinterpret_cast<const char*>(t));
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
  };
  collect("SELECT name FROM sqlite_master WHERE type = 'table'", tables);
  if (error.empty() && tables.count("prefs")) collect("SELECT name FROM pragma_table_info('prefs')", columns);
  sqlite3_close(db);
  return error;
}

fs::path NearestExisting(fs::path p) {
  std::error_code ec;
  while (!p.empty() && !fs::exists(p, ec) && p != p.parent_path()) p = p.parent_path();
  return p.empty() ? fs::path(".") : p;
}

// The mount point and the device of the file system that holds `existing`.
std::pair<std::string, std::string> MountOf(const fs::path& existing) {
  struct stat st {};
  std::error_code ec;
  const std::string where = fs::weakly_canonical(fs::absolute(existing, ec), ec).string();
  if (::stat(existing.c_str(), &st) != 0) return {where, ""};
  const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  std::ifstream info("/proc/self/mountinfo");
  std::string line, best, bestSource;
  // id parent major:minor root mount-point options [optional fields] - type source super-options
  while (std::getline(info, line)) {
    std::istringstream in(line);
    std::string id, parent, devNo, root, mount, field;
    in >> id >> parent >> devNo >> root >> mount;
    if (devNo != dev) continue;
    while (in >> field && field != "-") {
    }
    std::string type, source;
    in >> type >> source;
    // Spaces and the like are written as octal escapes.
    std::string decoded;
    for (size_t i = 0; i < mount.size(); ++i) {
      if (mount[i] == '\\' && i + 3 < mount.size() && std::isdigit(static_cast<unsigned char>(mount[i + 1]))) {
        decoded += static_cast<char>(std::stoi(mount.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        decoded += mount[i];
      }
    }
    const bool inside = where == decoded || decoded == "/" ||
                        (where.size() > decoded.size() && where.compare(0, decoded.size(), decoded) == 0 &&
                         where[decoded.size()] == '/');
    if (inside && decoded.size() >= best.size()) {
      best = decoded;
      bestSource = source;
    }
  }
  return {best.empty() ? where : best, bestSource};
}

// A store needs room to open (its -shm file takes 32 KiB) and to save (its -wal
// file grows by a few pages per save): too little free space is named as such,
// with the disk, rather than blamed on the store.
std::string CheckRoom(const std::string& path, const fs::path& existing) {
  struct statvfs vfs {};
  if (::statvfs(existing.c_str(), &vfs) != 0) return {};  // nothing known: the store says so if it cannot open
  const auto blocks = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
  const std::uintmax_t free = static_cast<std::uintmax_t>(blocks) * vfs.f_frsize;
  if (free >= kStoreRoom) return {};
  const auto [mount, source] = MountOf(existing);
  return path + " is on a full disk: " + std::to_string(free / 1024) + " KiB free on " + mount +
         (source.empty() ? "" : " (" + source + ")") + ", and the store needs " + std::to_string(kStoreRoom / 1024) +
         " KiB to open and save";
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
  if (!fs::exists(st)) {
    if (std::string why = CheckWritableFolder(FolderOf(path), true); !why.empty()) return why;
    return CheckRoom(path, NearestExisting(FolderOf(path)));
  }
  if (!fs::is_regular_file(st)) return path + " is not a regular file";
  if (::access(path.c_str(), R_OK | W_OK) != 0) return "cannot read and write " + path + ": " + Reason();
  if (fs::file_size(path, ec) == 0) return CheckRoom(path, path);  // an empty file is a new store

  char header[16] = {};
  {
    std::ifstream in(path, std::ios::binary);
    in.read(header, sizeof header);
    if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0)
      return path + " is not a preferences store (not an SQLite database)";
  }
  std::set<std::string> tables, columns;
  if (std::string why = ReadSchema(path, tables, columns); !why.empty())
    return path + " cannot be read as a preferences store: " + why;
  tables.erase("prefs");
  if (!tables.empty())
    return path + " belongs to another program (it holds the table \"" + *tables.begin() + "\"); it is left as it is";
  if (!columns.empty() && columns != std::set<std::string>{"key", "kind", "value"})
    return path + " holds a \"prefs\" table that is not ours; it is left as it is";
  return CheckRoom(path, path);
}

std::string CheckStoreRoom(const std::string& path) {
  std::error_code ec;
  return CheckRoom(path, fs::exists(path, ec) ? fs::path(path) : NearestExisting(FolderOf(path)));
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
