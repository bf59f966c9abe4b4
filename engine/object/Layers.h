#pragma once
// The 32 named layers and tags. Names come from data; lookups by name give -1
// for a name that is not there.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Layers {
 public:
  static constexpr int Count = 32;
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  static void SetName(int layer, std::string name);
  // A mask of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  // True when the layer's bit is in the mask; false for a layer outside 0..31.
  static bool InMask(int layer, std::uint32_t mask) {
    return layer >= 0 && layer < Count && (mask & (1u << layer)) != 0;
  }
  static void ResetDefaults();
};

}  // namespace engine
