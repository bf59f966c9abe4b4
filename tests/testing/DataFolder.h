#pragma once
// A data folder of its own for the files one test writes; the game's data
// folder comes back when it goes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/Application.h"

namespace testing_support {

class DataFolder {
 public:
  explicit DataFolder(const std::string& prefix) : previous_(engine::app::Application::DataPath()) {
    root_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    engine::app::Application::SetDataPath(root_.string());
  }
  ~DataFolder() {
    engine::app::Application::SetDataPath(previous_);
    std::filesystem::remove_all(root_);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::string previous_;
  std::filesystem::path root_;
};

}  // namespace testing_support
