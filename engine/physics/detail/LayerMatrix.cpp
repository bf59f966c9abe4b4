/*
 * Keeps one 32-bit row per layer, where bit b of row a says whether layers a and b collide, and
 * fills the rows and the layer names from JSON. LayersCollide and CollisionMaskOf read the table
 * that SetLayersCollide, ResetLayerMatrix and LoadLayerSettings write. Loading builds a fresh
 * table and name list on the side and swaps them in at the end. ApplyLayerFile wraps that load and
 * falls back to the text built in here.
 */
#include "engine/physics/detail/LayerMatrix.h"

#include <array>

#include "engine/log/Log.h"
#include "engine/object/Layers.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Json.h"

namespace engine::physics::detail {
namespace {
// Built on first use, with every bit set so that all layers collide until told otherwise. Callers
// get a reference and write through it.
std::array<std::uint32_t, Layers::Count>& Matrix() {
  static std::array<std::uint32_t, Layers::Count> m = [] {
    std::array<std::uint32_t, Layers::Count> x;
    x.fill(0xFFFFFFFFu);
    return x;
  }();
  return m;
}

bool Valid(int l) { return l >= 0 && l < Layers::Count; }

// What a broken layer file falls back to: every layer a shipped scene or
// template names, so that they still load, and the pairs that never meet.
constexpr const char* BuiltInLayers = R"({
  "layers": {
    "0": "Default", "1": "TransparentFX", "2": "Ignore Raycast", "4": "Water", "5": "UI",
    "8": "Terrain", "9": "Character", "10": "SimpleStaticObject", "11": "ComplexStaticObject",
    "12": "SmallDynamic", "13": "Player", "14": "BigDynamic", "15": "Racer", "16": "PlayerRacer",
    "17": "Untweakable", "18": "AmbiantSound", "19": "CollisionSensor", "21": "MiniMap"
  },
  "ignoreCollisions": [ ["UI", "*"], ["MiniMap", "*"], ["AmbiantSound", "*"] ],
  "allowCollisions": [ ["AmbiantSound", "Player"] ]
})";

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw reflect::DataError(file + ": " + what);
}

// Returns the layer's index, or -2 for "*", which stands for every layer. If two layers share a
// name, the higher index wins, since the loop runs on after a match. An empty name never matches
// and fails.
int LayerByName(const std::string& file, const Json& v, const std::array<std::string, Layers::Count>& names) {
  if (!v.is_string()) Fail(file, "a layer in a collision pair is not a name: " + v.dump());
  const std::string name = v.get<std::string>();
  if (name == "*") return -2;
  int l = -1;
  for (int i = 0; i < Layers::Count && !name.empty(); ++i)
    if (names[i] == name) l = i;
  if (l < 0) Fail(file, "a collision pair names the layer \"" + name + "\", which \"layers\" does not define");
  return l;
}
}  // namespace

bool LayersCollide(int a, int b) {
  if (!Valid(a) || !Valid(b)) return false;
  // Reading one row is enough because every write sets or clears both (a, b) and (b, a).
  return (Matrix()[a] >> b) & 1u;
}

void SetLayersCollide(int a, int b, bool collide) {
  // The range check also keeps the shifts below defined.
  if (!Valid(a) || !Valid(b)) return;
  auto& m = Matrix();
  if (collide) {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
}

// An invalid layer gets an empty mask, so it collides with nothing.
std::uint32_t CollisionMaskOf(int layer) { return Valid(layer) ? Matrix()[layer] : 0u; }

void ResetLayerMatrix() { Matrix().fill(0xFFFFFFFFu); }

void LoadLayerSettings(const std::string& text, const std::string& file) {
  const Json j = reflect::ParseDataText(text, file);
  if (!j.is_object()) Fail(file, "the top level is not an object");
  reflect::CheckKeys(j, reflect::Keys({"layers", "ignoreCollisions", "allowCollisions"}), file, "");
  // Everything is checked before anything is applied, so a broken file leaves
  // the previous table in place.
  std::array<std::string, Layers::Count> names;
  // Starts from the names in force, so layers the file leaves out keep theirs and can still be
  // used in its pairs.
  for (int i = 0; i < Layers::Count; ++i) names[i] = Layers::LayerToName(i);
  if (auto it = j.find("layers"); it != j.end()) {
    if (!it->is_object()) Fail(file, "\"layers\" is not an object of index: name");
    for (auto& [k, v] : it->items()) {
      int idx = -1;
      try {
        size_t used = 0;
        idx = std::stoi(k, &used);
        // stoi stops at the first non-digit: "8x" gives 8 with one character used out of two, and
        // is refused here.
        if (used != k.size()) idx = -1;
      } catch (...) {
        idx = -1;
      }
      if (!Valid(idx)) Fail(file, "\"layers\" has the key \"" + k + "\", which is not a layer number 0..31");
      if (!v.is_string()) Fail(file, "the name of layer " + k + " is not a text");
      names[idx] = v.get<std::string>();
    }
  }
  // Starts from all ones, not from the current table, so earlier SetLayersCollide changes do not
  // survive a load.
  std::array<std::uint32_t, Layers::Count> m;
  m.fill(0xFFFFFFFFu);
  // Ignored pairs first, then the pairs allowed again, so "all but" reads as two lines.
  for (const char* list : {"ignoreCollisions", "allowCollisions"}) {
    const bool allow = std::string(list) == "allowCollisions";
    auto it = j.find(list);
    if (it == j.end()) continue;
    if (!it->is_array()) Fail(file, std::string("\"") + list + "\" is not a list of layer pairs");
    for (auto& pair : *it) {
      if (!pair.is_array() || pair.size() != 2)
        Fail(file, std::string("an entry of \"") + list + "\" is not a pair: " + pair.dump());
      const int a = LayerByName(file, pair[0], names);
      const int b = LayerByName(file, pair[1], names);
      for (int x = 0; x < Layers::Count; ++x) {
        // With the built-in pairs, ["AmbiantSound", "*"] clears row 18 and bit 18 of every row;
        // allowing "Player" then sets bit 13 again, leaving row 18 at 0x2000.
        if (a != -2 && a != x) continue;
        for (int y = 0; y < Layers::Count; ++y) {
          if (b != -2 && b != y) continue;
          if (allow) {
            m[x] |= 1u << y;
            m[y] |= 1u << x;
          } else {
            m[x] &= ~(1u << y);
            m[y] &= ~(1u << x);
          }
        }
      }
    }
  }
  for (int i = 0; i < Layers::Count; ++i) Layers::SetName(i, names[i]);
  Matrix() = m;
}

void ApplyLayerFile(const std::string* text, const std::string& file) {
  ResetLayerMatrix();
  if (text) {
    try {
      LoadLayerSettings(*text, file);
      return;
    } catch (const std::exception& e) {
      log::Error("{} The built-in layers are used instead.", e.what());
    }
  } else {
    log::Warning("{} is missing: the built-in layers are used instead.", file);
  }
  // Outside the try block, so an error in the built-in text would reach the caller.
  LoadLayerSettings(BuiltInLayers, "the built-in layers");
}

}  // namespace engine::physics::detail
