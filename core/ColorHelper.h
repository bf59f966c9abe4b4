#pragma once
// Colours from HTML-style text: "#RRGGBB", "#RRGGBBAA" or a colour name.
#include <string_view>

#include "engine/math/Color.h"

class ColorHelper {
 public:
  // Transparent black for a text that is not a colour.
  static engine::Color ConvertColor(std::string_view text);
};
