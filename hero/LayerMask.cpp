/*
 * Converts a layer mask between its bits and the data form, which is a plain number or a list of
 * layer names. Reading accepts both; writing prefers names and falls back to the number.
 */
#include "hero/LayerMask.h"

#include "engine/object/Layers.h"

bool LayerMask::Contains(int layer) const { return engine::Layers::InMask(layer, value); }

namespace engine::reflect {

void Codec<LayerMask>::Read(const Json& j, LayerMask& v, ReadContext& c) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Going through a signed 64-bit value lets -1 read as all 32 bits set.
    v.value = static_cast<std::uint32_t>(j.get<std::int64_t>());
    return;
  }
  if (!j.is_array()) c.Fail("a layer mask is a number or a list of layer names");
  std::uint32_t mask = 0;
  for (const Json& name : j) {
    if (!name.is_string()) c.Fail("a layer mask lists layer names");
    const int layer = Layers::NameToLayer(name.get<std::string>());
    if (layer < 0) c.Fail("no layer named \"" + name.get<std::string>() + "\"");
    // Layers 0 and 2 give 1 | 4 = 5; a repeated name changes nothing.
    mask |= 1u << layer;
  }
  v.value = mask;
}

Json Codec<LayerMask>::Write(const LayerMask& v, const WriteContext&) {
  Json names = Json::array();
  for (int layer = 0; layer < Layers::Count; ++layer)
    if (v.value & (1u << layer)) {
      const std::string& n = Layers::LayerToName(layer);
      if (n.empty()) return Json(v.value);  // an unnamed layer only reads back as a number
      names.push_back(n);
    }
  return names;
}

}  // namespace engine::reflect
