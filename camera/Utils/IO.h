#pragma once
// File helpers of the configuration tools. Missing files never throw; write
// failures are logged rather than raised, since these only serve authoring.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Game::Character::Utils {

class IO {
 public:
  // The whole file, or nothing when it does not exist.
  static std::optional<std::string> ReadTextFile(const std::string& path);
  // False when the file could not be written.
  static bool WriteTextFile(const std::string& path, const std::string& content);
  static bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& buffer);
  static bool DeleteFile(const std::string& path);
  static void DeleteDir(const std::string& path);
  static void RenameFile(const std::string& path, const std::string& newName);
  static bool CopyFile(const std::string& src, const std::string& dst, bool overwrite);
  static void CopyDirs(const std::string& source, const std::string& target);
  static void CopyAll(const std::string& source, const std::string& target) { CopyDirs(source, target); }
  static std::string GetFileName(const std::string& path);
  static std::string GetFileNameWithoutExtension(const std::string& path);
  static std::string GetExtension(const std::string& path);
  static std::string ConvertFileSeparators(std::string path);
  static bool FileExists(const std::string& path);
};

}  // namespace Game::Character::Utils
