#pragma once
// A sprite: a region of a texture with a nine-slice border, found by name.
// Grey-box sprites are generated in code; the game registers its own icons.
#include <memory>
#include <string>

#include "engine/math/Types.h"
#include "engine/reflect/Codec.h"
#include "engine/render/Texture.h"

namespace engine::ui {

struct Sprite {
  std::string name;
  render::TexturePtr texture;
  // Pixels of the texture: x, y (bottom-left), width, height.
  float x = 0, y = 0, width = 0, height = 0;
  // Nine-slice border in pixels: left, bottom, right, top.
  Vector4 border{0, 0, 0, 0};

  Vector2 size() const { return {width, height}; }
  // The region in 0..1 texture coordinates.
  Vector4 uvRect() const;
};
using SpritePtr = std::shared_ptr<const Sprite>;

class Sprites {
 public:
  // A registered sprite, or one of the built-in grey-box sprites ("UISprite": a
  // white box with a 4 px nine-slice border, "Background", "Knob": a white disc,
  // "Checkmark", "White"); null for an unknown name.
  static SpritePtr Find(const std::string& name);
  static void Register(SpritePtr sprite);
  // The whole texture as a sprite.
  static SpritePtr FromTexture(const render::TexturePtr& texture, std::string name = {}, Vector4 border = {});
  static void Clear();
};

}  // namespace engine::ui

// Sprites in data are names: "sprite": "Knob"; null or "" for none.
template <>
struct engine::reflect::Codec<engine::ui::SpritePtr> {
  static void Read(const Json& j, engine::ui::SpritePtr& v, ReadContext& c) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      v.reset();
      return;
    }
    if (!j.is_string()) c.Fail("expected a sprite name");
    v = engine::ui::Sprites::Find(j.get<std::string>());
    if (!v) c.Fail("no sprite named \"" + j.get<std::string>() + "\"");
  }
  static Json Write(const engine::ui::SpritePtr& v, const WriteContext&) { return v ? Json(v->name) : Json(nullptr); }
};
