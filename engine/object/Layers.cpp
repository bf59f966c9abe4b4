/*
 * Keeps one process-wide table of layer names, built on first use, and translates between names,
 * indices and bit masks.
 */
#include "engine/object/Layers.h"

namespace engine {
namespace {
std::array<std::string, Layers::Count>& Names() {
  static std::array<std::string, Layers::Count> names = [] {
    std::array<std::string, Layers::Count> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty query would otherwise match one, by default slot
  // 3.
  if (name.empty()) return -1;
  auto& n = Names();
  for (int i = 0; i < Count; ++i)
    if (n[i] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string empty;
  if (layer < 0 || layer >= Count) return empty;
  return Names()[layer];
}

void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < Count) Names()[layer] = std::move(name);
}

// "Default" and "UI" give bits 0 and 5, so the mask is 1 + 32 = 33.
std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t m = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

void Layers::ResetDefaults() {
  auto& n = Names();
  // Empties the whole table first, so names added through SetName do not linger.
  n = {};
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
}

}  // namespace engine
