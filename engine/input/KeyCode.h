#pragma once
// Keyboard keys by code and by the names that data files and replays use ("W",
// "Space", "Escape", "LeftShift", "UpArrow", "Alpha1", "F1").
#include <string_view>

namespace engine {

enum class KeyCode : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash, BackQuote,
  Count
};

inline constexpr int KeyCount = static_cast<int>(KeyCode::Count);

// KeyCode::None for a name that names no key.
KeyCode KeyFromName(std::string_view name);
// "" for None or an out-of-range code.
std::string_view KeyName(KeyCode key);

}  // namespace engine
