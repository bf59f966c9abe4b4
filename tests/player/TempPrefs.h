#pragma once
// A fresh preferences file for one test; declare it before the world, so the
// store is still open while the world's objects write on their way out.
#include "engine/prefs/Prefs.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace testing_support {

class TempPrefs {
 public:
  TempPrefs() {
    static int counter = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("bayside-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".db"))
                .string();
    Remove();
    engine::Prefs::Open(path_);
  }
  ~TempPrefs() {
    engine::Prefs::Close();
    Remove();
  }
  // Closes and opens the file again: what the next run of the game finds.
  void Reopen() {
    engine::Prefs::Close();
    engine::Prefs::Open(path_);
  }
  const std::string& path() const { return path_; }

 private:
  void Remove() {
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + ext);
  }
  std::string path_;
};

}  // namespace testing_support
