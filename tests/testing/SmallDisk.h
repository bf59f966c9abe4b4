#pragma once
// A small disk of the test's own: a 512 KiB tmpfs mounted on a fresh folder,
// which Fill fills to the last byte and Free empties again. Mounting needs root
// (CI runs as root); elsewhere Mount says why not and the test skips.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

class SmallDisk {
 public:
  explicit SmallDisk(std::filesystem::path dir) : dir_(std::move(dir)) {}
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Empty when mounted, else the reason it could not be.
  std::string Mount(const char* size = "512k") {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    std::filesystem::create_directories(dir_, ec);
    if (::geteuid() != 0) return "mounting a small tmpfs needs root";
    const std::string options = std::string("size=") + size;
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0)
      return "cannot mount a tmpfs on " + dir_.string() + ": " + std::strerror(errno);
    mounted_ = true;
    return {};
  }
  const std::filesystem::path& dir() const { return dir_; }

  // Writes a filler file until the disk takes no more, then leaves `keep` bytes of it out.
  void Fill(size_t keep = 0) {
    const std::filesystem::path filler = dir_ / "filler";
    {
      std::ofstream out(filler, std::ios::binary | std::ios::app);
      const std::vector<char> block(4096, 0);
      while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
    }
    std::error_code ec;
    if (keep) {
      const auto size = std::filesystem::file_size(filler, ec);
      std::filesystem::resize_file(filler, size > keep ? size - keep : 0, ec);
    }
  }
  void Free() {
    std::error_code ec;
    std::filesystem::remove(dir_ / "filler", ec);
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace testing_support
