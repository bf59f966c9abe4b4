/*
 * Draws the rows of the tuning window and writes edits back to the caller's values. Most rows put
 * the label in its column and then a control whose own label is hidden but still identifies it.
 * Vector rows go through text: VectorRow prints the components, lets them be edited and passes
 * them to ParseComponents, which relies on ParseFloat to reject unfinished input.
 */
#include "camera/Utils/GUIUtils.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/gui/Gui.h"

namespace Game::Character::Utils {

namespace {
// The hidden widget label of a row ("##" + the row's label), in one buffer for
// every row: the window is redrawn every frame.
const std::string& Hidden(const std::string& label) {
  // The next call overwrites the buffer, so use the returned reference at once and do not keep it.
  static std::string buffer;
  buffer.assign("##");
  buffer += label;
  return buffer;
}
}  // namespace

bool GUIUtils::ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it on success, so an old value has to be
  // removed first.
  errno = 0;
  const float v = std::strtof(begin, &end);
  // Rejects text without a leading number such as "abc", values out of range such as "1e50", and
  // "inf" or "nan", which strtof itself accepts.
  if (end == begin || errno == ERANGE || !std::isfinite(v)) return false;
  while (*end == ' ') ++end;
  // Trailing spaces pass but other characters do not: "1.5 " gives 1.5, while "1.5x" fails and
  // leaves out unchanged.
  if (*end != '\0') return false;
  out = v;
  return true;
}

template <size_t N>
bool GUIUtils::ParseComponents(const std::array<std::string, N>& texts, float* components) {
  bool changed = false;
  for (size_t i = 0; i < N; ++i) {
    float v = 0;
    // Texts "4", "x", "6" over components 1, 2, 3 leave 4, 2, 3 and return true.
    if (!ParseFloat(texts[i], v)) break;
    if (v != components[i]) {
      components[i] = v;
      changed = true;
    }
  }
  return changed;
}
// The template's body is in this source file, so other files can link only the sizes instantiated
// here.
template bool GUIUtils::ParseComponents<2>(const std::array<std::string, 2>&, float*);
template bool GUIUtils::ParseComponents<3>(const std::array<std::string, 3>&, float*);

bool GUIUtils::SliderEdit(const std::string& label, float min, float max, float& value) {
  const float before = value;
  engine::gui::RowLabel(label, labelMaxWidth);
  engine::gui::SetNextWidth(engine::gui::AvailableWidth());
  engine::gui::Slider(Hidden(label), value, min, max);
  // std::clamp is undefined when min exceeds max, so such a range is left alone. A correction
  // counts as a change: 12 in a range of 0 to 10 becomes 10 and returns true.
  if (min <= max) value = std::clamp(value, min, max);
  return value != before;
}

bool GUIUtils::SliderEdit(const std::string& label, int min, int max, int& value) {
  const int before = value;
  engine::gui::Text(label);
  engine::gui::SliderInt(Hidden(label), value, min, max);
  if (min <= max) value = std::clamp(value, min, max);
  return value != before;
}

bool GUIUtils::Toggle(const std::string& label, bool& value) {
  engine::gui::RowLabel(label, labelMaxWidth);
  return engine::gui::Toggle(Hidden(label), value);
}

bool GUIUtils::String(const std::string& label, std::string& input) {
  engine::gui::RowLabel(label, labelMaxWidth);
  engine::gui::SetNextWidth(engine::gui::AvailableWidth());
  return engine::gui::TextField(Hidden(label), input);
}

template <size_t N>
bool GUIUtils::VectorRow(const std::string& label, float* components) {
  engine::gui::RowLabel(label, labelMaxWidth);
  // The field ids are the same in every row; the label's scope tells the rows apart.
  engine::gui::PushId(label);
  engine::gui::BeginHorizontal();
  // Shared by all rows, but refilled from the components before each field is drawn, so nothing
  // carries over. Its size limits N to 3.
  static std::array<std::string, 3> texts;
  static const char* const ids[] = {"##x", "##y", "##z"};
  std::array<std::string, N> edited;
  bool typed = false;
  char number[32];
  // The row's room after the label, less the gaps between the fields.
  const float width = (engine::gui::AvailableWidth() - 8.0f * (N - 1)) / N;
  for (size_t i = 0; i < N; ++i) {
    std::snprintf(number, sizeof number, "%g", components[i]);
    texts[i].assign(number);
    // With 208 left and three fields, each gets (208 - 16) / 3 = 64.
    engine::gui::SetNextWidth(width);
    typed |= engine::gui::TextField(ids[i], texts[i], 32);
  }
  engine::gui::EndHorizontal();
  engine::gui::PopId();
  // "%g" prints six significant digits, so parsing an untouched row would round 1.2345678 to
  // 1.23457.
  if (!typed) return false;
  for (size_t i = 0; i < N; ++i) edited[i] = texts[i];
  return ParseComponents(edited, components);
}

bool GUIUtils::Vector2(const std::string& label, engine::Vector2& input) {
  float c[2] = {input.x, input.y};
  const bool changed = VectorRow<2>(label, c);
  input = engine::Vector2(c[0], c[1]);
  return changed;
}

bool GUIUtils::Vector3(const std::string& label, engine::Vector3& input) {
  float c[3] = {input.x, input.y, input.z};
  const bool changed = VectorRow<3>(label, c);
  input = engine::Vector3(c[0], c[1], c[2]);
  return changed;
}

void GUIUtils::Separator(const std::string& label, float height) { engine::gui::BoxRow(label, height); }

// Never touches the index and reports no change.
bool GUIUtils::Selection(const std::string&, const std::vector<std::string>&, int&) { return false; }

}  // namespace Game::Character::Utils
