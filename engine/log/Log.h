#pragma once
// Logging: info, warning, error, and debug lines switched per channel.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Debug, Info, Warning, Error };

void Write(Level level, std::string_view message);

template <class... A> void Info(fmt::format_string<A...> f, A&&... a) { Write(Level::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void Warning(fmt::format_string<A...> f, A&&... a) { Write(Level::Warning, fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void Error(fmt::format_string<A...> f, A&&... a) { Write(Level::Error, fmt::format(f, std::forward<A>(a)...)); }

// Per-component debug switches: a channel's debug lines are written only while it is on.
void SetDebug(std::string_view channel, bool on);
bool IsDebug(std::string_view channel);
template <class... A> void Debug(std::string_view channel, fmt::format_string<A...> f, A&&... a) {
  if (IsDebug(channel)) Write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}

// Every line also goes to the listeners (tests read what was logged through one).
using Listener = std::function<void(Level, std::string_view)>;
int AddListener(Listener listener);
void RemoveListener(int id);

// Silences the console sink (tests that provoke errors on purpose).
void SetConsoleLevel(Level minimum);

}  // namespace engine::log
