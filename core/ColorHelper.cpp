/*
 * Turns a colour text into channels from 0 to 1: a leading '#' selects hex parsing, anything else
 * is looked up in a fixed table of names. Text that fits neither gives transparent black, which is
 * also what "#00000000" gives, so callers cannot tell the two apart.
 */
#include "core/ColorHelper.h"

#include <array>
#include <cctype>
#include <string>

namespace {

struct Named {
  std::string_view name;
  engine::Color colour;
};
// Names must be lower case, since the lookup lowers only the text it is given. Another entry needs
// the array size raised too.
const std::array<Named, 22> kNames{{
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 0.627f, 1}},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
    {"purple", {0.502f, 0, 0.502f, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"silver", {0.753f, 0.753f, 0.753f, 1}},
    {"grey", {0.502f, 0.502f, 0.502f, 1}},
    {"gray", {0.502f, 0.502f, 0.502f, 1}},
    {"black", {0, 0, 0, 1}},
    {"orange", {1, 0.647f, 0, 1}},
    {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"maroon", {0.502f, 0, 0, 1}},
    {"green", {0, 0.502f, 0, 1}},
    {"olive", {0.502f, 0.502f, 0, 1}},
    {"navy", {0, 0, 0.502f, 1}},
    {"teal", {0, 0.502f, 0.502f, 1}},
}};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Negative marks a character that is not a hex digit; the caller then rejects the whole text.
  return -1;
}

}  // namespace

engine::Color ColorHelper::ConvertColor(std::string_view text) {
  const engine::Color none{0, 0, 0, 0};
  if (!text.empty() && text[0] == '#') {
    const std::string_view digits = text.substr(1);
    if (digits.size() != 6 && digits.size() != 8) return none;
    // Alpha starts at 1, so six digits give an opaque colour.
    float channel[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      const int hi = Hex(digits[i]), lo = Hex(digits[i + 1]);
      if (hi < 0 || lo < 0) return none;
      // Each pair of digits fills one channel: in "#FF8000" the pair "80" is 8 * 16 + 0 = 128,
      // giving about 0.502 for green.
      channel[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channel[0], channel[1], channel[2], channel[3]};
  }
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Named& n : kNames)
    if (n.name == lower) return n.colour;
  return none;
}
