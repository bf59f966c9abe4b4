/*
 * Reads, writes, copies and deletes files, and converts between text, bytes and Base64. Whole-file
 * text calls go through the byte calls, which open in binary so that line ends are stored
 * unchanged. Reads and writes throw when the file cannot be opened; SaveFileToDisk turns that into
 * a log line, while DeleteFiles and IsExist report through their result.
 */
#include "core/FileUtils.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

void FileUtils::DeleteData() {
  const fs::path base = engine::app::Application::PersistentDataPath();
  for (const char* name : {"Pineapple.json", "Banana.json", "Names.json", "BackupBanana.json"}) {
    const std::string path = (base / name).string();
    if (DeleteFiles(path)) engine::log::Info("FileUtils: deleted {}", path);
    else engine::log::Info("FileUtils: {} was not deleted", path);
  }
}

bool FileUtils::DeleteFiles(const std::string& path) {
  std::error_code ec;
  // Folders and missing paths both give false. The error_code overloads report file system errors
  // without throwing, so DeleteData can go on to the next name.
  if (!fs::is_regular_file(path, ec)) return false;
  return fs::remove(path, ec) && !ec;
}

void FileUtils::SaveFileToDisk(const std::string& path, const std::string& text) {
  try {
    WriteFileText(path, text);
  } catch (const std::exception& e) {
    engine::log::Error("FileUtils: {}", e.what());
  }
}

namespace {
const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 'A' gives 0, 'a' 26 and '0' 52. Other characters, '=' among them, give
// -1, which DecryptString tests for.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string Ascii(const std::string& s) {
  std::string out = s;
  // Works byte by byte, so a two-byte UTF-8 character turns into two question marks.
  for (char& c : out)
    if (static_cast<unsigned char>(c) > 127) c = '?';
  return out;
}
}  // namespace

std::string FileUtils::EnryptString(const std::string& text) {
  const std::string in = Ascii(text);
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    const size_t n = std::min<size_t>(3, in.size() - i);
    std::uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(in[i + k]) : 0);
    // A short last group is filled with zero bits and then padded: "Hi" has n = 2 and v =
    // 0x486900, giving the sextets 18, 6 and 36, then '=' for k = 3, so "SGk=".
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

std::string FileUtils::DecryptString(const std::string& text) {
  if (text.size() % 4 != 0) throw std::invalid_argument("the text is not Base64: its length is not a multiple of 4");
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t v = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int s = 0;
      // Padding counts only in the last two places of the last group. After one '=' pad is
      // non-zero, so a different character behind it throws: "SG=k" is refused.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
      } else if (pad || (s = Sextet(c)) < 0) {
        throw std::invalid_argument("the text is not Base64");
      }
      v = (v << 6) | static_cast<std::uint32_t>(s);
    }
    // Each '=' drops one byte: "SGk=" gives v = 0x486900 and pad = 1, so only 0x48 and 0x69 are
    // written.
    for (int k = 0; k < 3 - pad; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 0xFF);
  }
  return Ascii(out);
}

std::string FileUtils::ReadFileText(const std::string& path) {
  const Bytes b = ReadFileBytes(path);
  return BytesToString(b);
}

void FileUtils::WriteFileText(const std::string& path, const std::string& text) { WriteFileBytes(path, StringToBytes(text)); }

void FileUtils::WriteFileTextAppend(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("cannot open " + path + " to append to it");
  out << text << '\n';
  if (!out) throw std::runtime_error("cannot append to " + path);
}

FileUtils::Bytes FileUtils::ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return StreamToBytes(in);
}

void FileUtils::WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

FileUtils::Bytes FileUtils::StringToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string FileUtils::BytesToString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::unique_ptr<std::stringstream> FileUtils::BytesToStream(const Bytes& bytes) {
  return std::make_unique<std::stringstream>(BytesToString(bytes), std::ios::in | std::ios::out | std::ios::binary);
}

FileUtils::Bytes FileUtils::StreamToBytes(std::istream& stream) {
  // A fail state left by earlier reading would make seekg do nothing, so it is cleared first.
  // Reading starts at the beginning wherever the caller had got to.
  stream.clear();
  stream.seekg(0, std::ios::beg);
  Bytes out((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  stream.clear();
  stream.seekg(0, std::ios::beg);
  return out;
}

void FileUtils::CopyFolder(const std::string& source, const std::string& target) {
  // Creating the source too means that a missing one yields an empty copy instead of an exception.
  fs::create_directories(source);
  fs::create_directories(target);
  fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void FileUtils::CopyFile(const std::string& source, const std::string& target) {
  // Only the top level is copied; sub-folders are passed over. The source is not created here, so
  // a missing one throws, after the target folder has been made.
  fs::create_directories(target);
  for (const auto& entry : fs::directory_iterator(source))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(target) / entry.path().filename(), fs::copy_options::overwrite_existing);
}

bool FileUtils::IsExist(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string FileUtils::PathURL() { return "jar:file://" + engine::app::Application::DataPath() + "!/assets/"; }
