/*
 * Converts between key codes and their text names through one table indexed by the numeric value
 * of the code. KeyFromName searches that table without regard to letter case, then tries single
 * digits and a few short aliases, and gives KeyCode::None when nothing fits. KeyName goes the
 * other way with a range check and a direct index. Both directions read the same constant table,
 * so there is no state to set up and no order of calls to keep.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// Position is the whole link between a name and its code: entry i is the text for the KeyCode
// whose value is i, so "A" stands at 1, "Z" at 26 and "Alpha0" at 27. Inserting or moving an
// enumerator means making the same change here, or the names after it shift onto the wrong keys.
// The spelling matters as well, since KeyName returns it as it stands and KeyFromName compares
// against it.
constexpr std::array<std::string_view, KeyCount> Names = {"None",
                                                          "A",
                                                          "B",
                                                          "C",
                                                          "D",
                                                          "E",
                                                          "F",
                                                          "G",
                                                          "H",
                                                          "I",
                                                          "J",
                                                          "K",
                                                          "L",
                                                          "M",
                                                          "N",
                                                          "O",
                                                          "P",
                                                          "Q",
                                                          "R",
                                                          "S",
                                                          "T",
                                                          "U",
                                                          "V",
                                                          "W",
                                                          "X",
                                                          "Y",
                                                          "Z",
                                                          "Alpha0",
                                                          "Alpha1",
                                                          "Alpha2",
                                                          "Alpha3",
                                                          "Alpha4",
                                                          "Alpha5",
                                                          "Alpha6",
                                                          "Alpha7",
                                                          "Alpha8",
                                                          "Alpha9",
                                                          "Space",
                                                          "Return",
                                                          "Escape",
                                                          "Tab",
                                                          "Backspace",
                                                          "Delete",
                                                          "Insert",
                                                          "Home",
                                                          "End",
                                                          "PageUp",
                                                          "PageDown",
                                                          "LeftShift",
                                                          "RightShift",
                                                          "LeftControl",
                                                          "RightControl",
                                                          "LeftAlt",
                                                          "RightAlt",
                                                          "UpArrow",
                                                          "DownArrow",
                                                          "LeftArrow",
                                                          "RightArrow",
                                                          "F1",
                                                          "F2",
                                                          "F3",
                                                          "F4",
                                                          "F5",
                                                          "F6",
                                                          "F7",
                                                          "F8",
                                                          "F9",
                                                          "F10",
                                                          "F11",
                                                          "F12",
                                                          "Minus",
                                                          "Equals",
                                                          "LeftBracket",
                                                          "RightBracket",
                                                          "Semicolon",
                                                          "Quote",
                                                          "Comma",
                                                          "Period",
                                                          "Slash",
                                                          "Backslash",
                                                          "BackQuote",
                                                          "Keypad0",
                                                          "Keypad1",
                                                          "Keypad2",
                                                          "Keypad3",
                                                          "Keypad4",
                                                          "Keypad5",
                                                          "Keypad6",
                                                          "Keypad7",
                                                          "Keypad8",
                                                          "Keypad9",
                                                          "KeypadPeriod",
                                                          "KeypadDivide",
                                                          "KeypadMultiply",
                                                          "KeypadMinus",
                                                          "KeypadPlus",
                                                          "KeypadEnter",
                                                          "KeypadEquals"};

// Compares whole strings, so a prefix does not count as a match: "Right" is equal to neither
// "RightArrow" nor "RightShift". That is what lets the short aliases in KeyFromName live beside
// the longer table names.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Besides being a quick way out, the length test keeps b[i] in range, because the loop below is
  // bounded by the size of a alone.
  if (a.size() != b.size()) return false;
  // Each char is cast to unsigned char before tolower, which is undefined for negative values
  // other than EOF; where char is signed, a byte above 127 in a data file would be such a value.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  // Two empty strings arrive here without entering the loop and count as equal.
  return true;
}

}  // namespace

// Tries the table first, then a lone digit, then the aliases. For example "leftshift" matches the
// table entry "LeftShift", while "7" matches no entry and becomes Alpha0 + 7, which is 27 + 7 =
// 34, the value of Alpha7. The digit step relies on Alpha0 to Alpha9 being consecutive in the
// enum. Text of two digits, such as "12", fails the length test there and ends as None.
KeyCode KeyFromName(std::string_view name) {
  // Starts at 1 to pass over the entry for None; the text "None" still gives KeyCode::None,
  // through the last return.
  for (int i = 1; i < KeyCount; ++i)
    if (SameIgnoringCase(Names[i], name)) return static_cast<KeyCode>(i);
  // Replays and bindings may write digits and the usual aliases.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
  // The aliases ignore case too. They work in this direction only: "Esc" gives Escape, but KeyName
  // then answers "Escape".
  if (SameIgnoringCase(name, "Enter")) return KeyCode::Return;
  if (SameIgnoringCase(name, "Esc")) return KeyCode::Escape;
  // The bare direction words mean the arrow keys; the modifier keys need their full names, such as
  // "LeftShift".
  if (SameIgnoringCase(name, "Up")) return KeyCode::UpArrow;
  if (SameIgnoringCase(name, "Down")) return KeyCode::DownArrow;
  if (SameIgnoringCase(name, "Left")) return KeyCode::LeftArrow;
  if (SameIgnoringCase(name, "Right")) return KeyCode::RightArrow;
  // An empty or unknown name ends here. The result is the same as for the text "None", so a caller
  // cannot tell the two apart by it.
  return KeyCode::None;
}

// The returned view points at a string literal, so it stays valid for the life of the program and
// needs no copy.
std::string_view KeyName(KeyCode key) {
  const int i = static_cast<int>(key);
  // The enum has int as its underlying type, so a cast can produce a value outside the
  // enumerators; the test must come before the index, which std::array does not check. Zero is
  // refused along with negatives, so None gives an empty view and not the text "None".
  // KeyCode::Count equals KeyCount and is refused as well.
  if (i <= 0 || i >= KeyCount) return {};
  return Names[i];
}

}  // namespace engine
