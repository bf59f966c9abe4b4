#pragma once
// A layer mask as data reads it: a number, a layer name, or a list of layer
// names ("Default", "Terrain"). Every mask field of a component uses this type
// (physics queries, the camera's culling, the navigation bake), so data never
// spells a mask as bits it cannot read back.
#include <cstdint>

#include "engine/reflect/Codec.h"

namespace engine {

struct LayerMask {
  std::uint32_t value = 0;

  LayerMask() = default;
  LayerMask(std::uint32_t v) : value(v) {}  // NOLINT: a mask reads as its number
  operator std::uint32_t() const { return value; }
  LayerMask& operator&=(std::uint32_t bits) {
    value &= bits;
    return *this;
  }
  LayerMask& operator|=(std::uint32_t bits) {
    value |= bits;
    return *this;
  }
  bool Contains(int layer) const;
};

}  // namespace engine

namespace engine::reflect {
template <>
struct Codec<LayerMask> {
  static void Read(const Json& j, LayerMask& v, ReadContext& c);
  static Json Write(const LayerMask& v, const WriteContext&);
};
}  // namespace engine::reflect
