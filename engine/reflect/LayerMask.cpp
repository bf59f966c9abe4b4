/*
 * Reads a layer mask from a number, one layer name or a list of names, and writes it as names
 * where it can. Both directions go through Layers to match names with bit positions.
 */
#include "engine/reflect/LayerMask.h"

#include "engine/object/Layers.h"

namespace engine {

bool LayerMask::Contains(int layer) const { return Layers::InMask(layer, value); }

}  // namespace engine

namespace engine::reflect {
namespace {
// The mask with just this layer's bit: layer 3 gives 1u << 3 = 8.
std::uint32_t BitOf(const Json& name, ReadContext& c) {
  if (!name.is_string()) c.Fail("a layer mask lists layer names, and " + name.dump() + " is not one");
  const int layer = Layers::NameToLayer(name.get<std::string>());
  if (layer < 0) c.Fail("no layer named \"" + name.get<std::string>() + "\"");
  return 1u << layer;
}
}  // namespace

void Codec<LayerMask>::Read(const Json& j, LayerMask& v, ReadContext& c) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    const std::int64_t n = j.get<std::int64_t>();
    // -1 is how editors write "everything".
    if (n < -1 || n > 0xFFFFFFFFll) c.Fail("a layer mask number is 0 .. 4294967295 (or -1 for every layer)");
    // The cast turns -1 into 4294967295, all 32 bits set.
    v.value = static_cast<std::uint32_t>(n);
    return;
  }
  if (j.is_string()) {
    v.value = BitOf(j, c);
    return;
  }
  if (!j.is_array()) c.Fail("a layer mask is a number, a layer name or a list of layer names");
  // Gathered apart from v, so a bad name leaves v as it was. A repeated name changes nothing and
  // an empty list gives 0.
  std::uint32_t mask = 0;
  for (const Json& name : j) mask |= BitOf(name, c);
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
