#pragma once
// Readable names for parameterised cases, built from their values:
//   CaseName("MatchWidthOrHeight", 0.5f, 960, 1080) -> "MatchWidthOrHeight_0p5_960_1080"
// A number's minus sign reads "minus" and its decimal point "p"; anything else
// that a test name cannot hold becomes "_".
#include <cctype>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string CaseNamePart(const std::string& text) {
  auto digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
  auto alnum = [&](size_t i) { return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])); };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (alnum(i))
      out += c;
    else if (c == '-' && digit(i + 1) && (i == 0 || !alnum(i - 1)))
      out += "minus";
    else if (c == '.' && i > 0 && digit(i - 1) && digit(i + 1))
      out += 'p';
    else if (!out.empty() && out.back() != '_')
      out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

template <class... Parts>
std::string CaseName(const Parts&... parts) {
  std::string name;
  auto add = [&](const auto& part) {
    std::ostringstream s;
    s << part;
    const std::string piece = CaseNamePart(s.str());
    if (piece.empty()) return;
    if (!name.empty()) name += '_';
    name += piece;
  };
  (add(parts), ...);
  return name.empty() ? "Case" : name;
}

}  // namespace testing_support
