#pragma once
// Labelled one-row controls of the live tuning window: a label column
// labelMaxWidth wide, then the control. Each returns whether the value changed.
#include <array>
#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace Game::Character::Utils {

class GUIUtils {
 public:
  static inline float labelMaxWidth = 130;

  // The value is clamped into min..max afterwards, whether or not it was moved.
  static bool SliderEdit(const std::string& label, float min, float max, float& value);
  // The int slider's label takes the width it needs.
  static bool SliderEdit(const std::string& label, int min, int max, int& value);
  static bool Toggle(const std::string& label, bool& value);
  static bool String(const std::string& label, std::string& input);
  static bool Vector2(const std::string& label, engine::Vector2& input);
  static bool Vector3(const std::string& label, engine::Vector3& input);
  // A full-width box with the label, of a height in pixels.
  static void Separator(const std::string& label, float height);
  // Draws nothing: the window lists every mode whatever is picked.
  static bool Selection(const std::string& label, const std::vector<std::string>& labels, int& index);

  // Reads texts as the components of a vector in order; at the first text that
  // is not a number parsing stops, and the components read before it keep
  // their new values. True when a component changed.
  template <size_t N>
  static bool ParseComponents(const std::array<std::string, N>& texts, float* components);
  static bool ParseFloat(const std::string& text, float& out);

 private:
  template <size_t N>
  static bool VectorRow(const std::string& label, float* components);
};

}  // namespace Game::Character::Utils
