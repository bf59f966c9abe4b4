#pragma once
// File helpers kept from the game's tool set; no game code calls them (progress
// lives in the preferences store). Paths are joined with the platform's separator.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class FileUtils {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Deletes the old save files (Pineapple.json, Banana.json, Names.json,
  // BackupBanana.json) of the persistent data folder, logging each.
  static void DeleteData();
  // False when the file does not exist or cannot be deleted.
  static bool DeleteFiles(const std::string& path);
  // Writes the text; a failure is logged.
  static void SaveFileToDisk(const std::string& path, const std::string& text);

  // NOT encryption: the Base64 encoding of the text's ASCII bytes (characters
  // outside ASCII become '?'), without key or cipher. Anyone can read it back;
  // nothing may rely on it to keep data secret.
  static std::string EnryptString(const std::string& text);
  // The reverse Base64 decoding; throws std::invalid_argument for text that is not Base64.
  static std::string DecryptString(const std::string& text);

  // Throw std::runtime_error naming the path when the file cannot be read or written.
  static std::string ReadFileText(const std::string& path);
  static void WriteFileText(const std::string& path, const std::string& text);
  // Appends the text as a line, creating the file when missing.
  static void WriteFileTextAppend(const std::string& path, const std::string& text);
  static Bytes ReadFileBytes(const std::string& path);
  static void WriteFileBytes(const std::string& path, const Bytes& bytes);
  static Bytes StringToBytes(const std::string& text);
  static std::string BytesToString(const Bytes& bytes);
  static std::unique_ptr<std::stringstream> BytesToStream(const Bytes& bytes);
  // Reads the whole stream and rewinds it to the start.
  static Bytes StreamToBytes(std::istream& stream);
  // Creates both folders when missing and copies every file and sub-folder.
  static void CopyFolder(const std::string& source, const std::string& target);
  // Copies every file of the source folder into the target, overwriting.
  static void CopyFile(const std::string& source, const std::string& target);
  static bool IsExist(const std::string& path);

  // The packaged-assets address of the Android build.
  static std::string PathURL();
};
