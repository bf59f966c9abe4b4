/*
 * Supplies sprites by name from one shared table, drawing a few simple shapes in code when a
 * built-in name is first asked for. Find() looks in the table, then tries Generate() and stores
 * what it made, so later calls share one texture. Register() writes to the same table, while
 * FromTexture() only builds a sprite and leaves registering to the caller.
 */
#include "engine/ui/Sprite.h"

#include <cmath>
#include <map>
#include <vector>

#include "engine/object/SceneObject.h"

namespace engine::ui {
namespace {

std::map<std::string, SpritePtr>& Registered() {
  static std::map<std::string, SpritePtr> m;
  return m;
}

SpritePtr Generate(const std::string& name) {
  constexpr int N = 32;
  // Starts fully white and opaque, and the shapes below only write alpha. "White" needs no drawing
  // at all.
  std::vector<std::uint8_t> px(N * N * 4, 255);
  Vector4 border{0, 0, 0, 0};
  auto alpha = [&](int x, int y, float a) {
    px[(y * N + x) * 4 + 3] = static_cast<std::uint8_t>(std::clamp(a, 0.f, 1.f) * 255);
  };
  if (name == "UISprite" || name == "Background") {
    // A box with slightly rounded corners; the border keeps the corners when stretched.
    border = {8, 8, 8, 8};
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        // dx and dy measure how far the pixel centre lies inside the 4-pixel corner zone. Pixel
        // (0,0) gets 3.5 and 3.5, a distance of 4.95, so alpha is 0; pixel (0,10) gets 3.5 and 0,
        // so it is opaque.
        const float dx = std::max({0.f, 4.f - x - 0.5f, x + 0.5f - (N - 4.f)});
        const float dy = std::max({0.f, 4.f - y - 0.5f, y + 0.5f - (N - 4.f)});
        alpha(x, y, 4.5f - std::sqrt(dx * dx + dy * dy));
      }
  } else if (name == "Knob") {
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) alpha(x, y, N * 0.5f - std::hypot(x + 0.5f - N * 0.5f, y + 0.5f - N * 0.5f));
  } else if (name == "Checkmark") {
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        // Two strokes of a tick: distance to the segments (6,16)-(13,8) and (13,8)-(26,24).
        auto seg = [&](Vector2 a, Vector2 b) {
          const Vector2 p{x + 0.5f, y + 0.5f}, ab = b - a;
          const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
          return glm::length(p - (a + ab * t));
        };
        // Opaque within 2 pixels of a stroke, fading to nothing at 3.
        alpha(x, y, 3.f - std::min(seg({6, 16}, {13, 8}), seg({13, 8}, {26, 24})));
      }
  } else if (name != "White") {
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->name = name;
  s->texture = render::Texture::Create(N, N, px.data(), render::FilterMode::Bilinear, "ui:" + name);
  s->width = s->height = N;
  s->border = border;
  return s;
}

}  // namespace

Vector4 Sprite::uvRect() const {
  // Without a usable texture size the whole 0..1 region is returned, which avoids dividing by
  // zero.
  if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
  const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  return {x / w, y / h, width / w, height / h};
}

SpritePtr Sprites::Find(const std::string& name) {
  auto& m = Registered();
  if (auto it = m.find(name); it != m.end()) return it->second;
  SpritePtr s = Generate(name);
  // Unknown names are not stored, so a sprite registered later under that name is still found.
  if (s) m[name] = s;
  return s;
}

void Sprites::Register(SpritePtr sprite) {
  if (sprite) Registered()[sprite->name] = std::move(sprite);
}

SpritePtr Sprites::FromTexture(const render::TexturePtr& texture, std::string name, Vector4 border) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->texture = texture;
  if (texture) {
    s->width = static_cast<float>(texture->width());
    s->height = static_cast<float>(texture->height());
  }
  s->border = border;
  return s;
}

// Sprites still held elsewhere stay alive through their shared pointers.
void Sprites::Clear() { Registered().clear(); }

}  // namespace engine::ui
