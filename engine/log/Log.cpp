/*
 * Sends each message to a stderr logger and then to the registered listeners, and keeps the set of
 * channels whose debug lines are on. All of it lives in one State, built on first use. Its mutex
 * guards the channels, the listeners and the next id, while the logger is used without it.
 */
#include "engine/log/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace engine::log {
namespace {
struct State {
  std::mutex mutex;
  std::set<std::string, std::less<>> debugChannels;
  std::vector<std::pair<int, Listener>> listeners;
  int nextId = 1;
  std::shared_ptr<spdlog::logger> logger;
  State() {
    logger = spdlog::stderr_color_mt("bayside");
    logger->set_pattern("[%l] %v");
    logger->set_level(spdlog::level::debug);
  }
};
State& S() {
  static State s;
  return s;
}
spdlog::level::level_enum ToSpd(Level l) {
  switch (l) {
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warning: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}
}  // namespace

void Write(Level level, std::string_view message) {
  auto& s = S();
  // Passed as an argument, not as the format, so braces in the message are printed as they are.
  s.logger->log(ToSpd(level), "{}", message);
  // The listeners run from a copy after the mutex is released, so one of them may log or add and
  // remove listeners without deadlock.
  std::vector<Listener> copy;
  {
    std::lock_guard lock(s.mutex);
    for (auto& [id, l] : s.listeners) copy.push_back(l);
  }
  for (auto& l : copy) l(level, message);
}

void SetDebug(std::string_view channel, bool on) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  if (on) s.debugChannels.emplace(channel);
  else if (auto it = s.debugChannels.find(channel); it != s.debugChannels.end()) s.debugChannels.erase(it);
}

bool IsDebug(std::string_view channel) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.debugChannels.find(channel) != s.debugChannels.end();
}

int AddListener(Listener listener) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.listeners.emplace_back(s.nextId, std::move(listener));
  return s.nextId++;
}

void RemoveListener(int id) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

// Affects the logger only; listeners still get every level.
void SetConsoleLevel(Level minimum) { S().logger->set_level(ToSpd(minimum)); }

}  // namespace engine::log
