#pragma once
// Helpers shared by the tests: captured log lines.
#include "engine/log/Log.h"

#include <string>
#include <vector>

namespace testing_support {

// Records every log line while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::pair<engine::log::Level, std::string>>& lines() const { return lines_; }
  int Count(engine::log::Level level) const;
  bool Contains(const std::string& text) const;
  bool Contains(engine::log::Level level, const std::string& text) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<std::pair<engine::log::Level, std::string>> lines_;
};

}  // namespace testing_support
