/*
 * Wraps the standard file streams and filesystem calls for text, binary and directory work. The
 * filesystem operations that touch the disk take an error code instead of throwing, and each
 * method turns a failure into an empty result, false, a logged warning or silence. The path
 * helpers at the end work on the string alone and need no existing file.
 */
#include "camera/Utils/IO.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"

namespace Game::Character::Utils {

namespace fs = std::filesystem;

std::optional<std::string> IO::ReadTextFile(const std::string& path) {
  std::error_code ec;
  // A directory gives nothing as well, since only regular files pass.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  // Binary mode returns the bytes as stored, with no conversion of line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IO::WriteTextFile(const std::string& path, const std::string& content) {
  // Existing content is discarded on opening. The stream does not create missing parent folders;
  // opening then fails and is logged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << content;
  if (!out) {
    engine::log::Warning("Could not write '{}'", path);
    return false;
  }
  return true;
}

bool IO::WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& buffer) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
  if (!out) {
    engine::log::Warning("Could not write '{}'", path);
    return false;
  }
  return true;
}

bool IO::DeleteFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  return fs::remove(path, ec);
}

// Accepts a single file too; a folder goes with everything in it. A missing path or a failure is
// not reported.
void IO::DeleteDir(const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    fs::remove(path, ec);
    return;
  }
  fs::remove_all(path, ec);
}

void IO::RenameFile(const std::string& path, const std::string& newName) {
  std::error_code ec;
  // The new name is taken relative to the file's own folder: "a/b.txt" with "c.txt" becomes
  // "a/c.txt".
  fs::rename(path, fs::path(path).parent_path() / newName, ec);
  if (ec) engine::log::Warning("Could not rename '{}' to '{}': {}", path, newName, ec.message());
}

bool IO::CopyFile(const std::string& src, const std::string& dst, bool overwrite) {
  std::error_code ec;
  if (!fs::is_regular_file(src, ec)) return false;
  if (fs::exists(dst, ec) && !overwrite) return false;
  // An unwanted overwrite was refused above, so replacing is always allowed here; without the
  // option copy_file would fail on an existing target.
  return fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec) && !ec;
}

void IO::CopyDirs(const std::string& source, const std::string& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // The path below the source is rebuilt under the target: "src/a/b.txt" becomes "a/b.txt"
    // there. A folder is visited before its contents, so it is created before its files are
    // copied.
    const fs::path rel = fs::relative(it->path(), source, ec);
    const fs::path dst = fs::path(target) / rel;
    // A separate code, so one entry that fails to copy does not end the walk.
    std::error_code e2;
    if (it->is_directory(e2))
      fs::create_directories(dst, e2);
    else
      fs::copy_file(it->path(), dst, fs::copy_options::overwrite_existing, e2);
  }
}

std::string IO::GetFileName(const std::string& path) { return fs::path(path).filename().string(); }

// Only the last extension is removed: "b.tar.gz" gives "b.tar".
std::string IO::GetFileNameWithoutExtension(const std::string& path) { return fs::path(path).stem().string(); }

std::string IO::GetExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // The dot is kept, so "A.PNG" gives ".png". Taking unsigned char matters because tolower is
  // undefined for negative values other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::string IO::ConvertFileSeparators(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A folder at this path counts as no file.
bool IO::FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace Game::Character::Utils
