/*
 * Collects engine log lines from a LogCapture's construction to its destruction, for tests to
 * count or search.
 */
#include "tests/testing/Testing.h"

namespace testing_support {

LogCapture::LogCapture() {
  // The listener holds this, so the destructor must remove it. Messages are copied because a
  // string_view owns no text.
  id_ = engine::log::AddListener([this](engine::log::Level l, std::string_view m) { lines_.emplace_back(l, std::string(m)); });
}
LogCapture::~LogCapture() { engine::log::RemoveListener(id_); }

int LogCapture::Count(engine::log::Level level) const {
  int n = 0;
  for (auto& [l, m] : lines_) n += l == level;
  return n;
}
bool LogCapture::Contains(const std::string& text) const {
  for (auto& [l, m] : lines_)
    if (m.find(text) != std::string::npos) return true;
  return false;
}
bool LogCapture::Contains(engine::log::Level level, const std::string& text) const {
  for (auto& [l, m] : lines_)
    if (l == level && m.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace testing_support
