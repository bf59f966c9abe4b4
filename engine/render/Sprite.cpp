/*
 * Cuts sprites out of textures, paints placeholder icons, packs textures into an atlas and draws a
 * sprite as a quad in the world. FromTexture and PackAtlas both go through Sprite::Create, where
 * the rect is clipped and missing input replaced. An atlas's sprites share one texture and differ
 * in their rects, which uvRect turns into texture coordinates. SpriteRenderer::Collect joins those
 * with size and pivot into four world-space corners, and rewrites its own material and mesh only
 * when they differ from the last call.
 */
#include "engine/render/Sprite.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Codecs.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine::render {

// A null texture becomes the shared white one, so the other methods can follow texture_ unchecked.
// That choice comes before the clipping, which needs the final texture's size. A ppu of zero or
// less falls back to 100, since size() divides by it.
SpritePtr Sprite::Create(TexturePtr texture, const ScreenRect& rect, Vector2 pivot, float ppu, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->texture_ = texture ? std::move(texture) : Texture::White();
  const ScreenRect whole{0, 0, float(s->texture_->width()), float(s->texture_->height())};
  s->rect_ = rect.Intersect(whole);
  s->pivot_ = pivot;
  s->pixelsPerUnit_ = ppu > 0 ? ppu : 100;
  s->name = std::move(name);
  return s;
}

SpritePtr Sprite::FromTexture(TexturePtr texture, std::string name) {
  // The size is read before the pointer is moved away; with no texture, 1 by 1 matches the white
  // texture Create puts in.
  const float w = texture ? float(texture->width()) : 1, h = texture ? float(texture->height()) : 1;
  return Create(std::move(texture), {0, 0, w, h}, {0.5f, 0.5f}, 100, std::move(name));
}

ScreenRect Sprite::uvRect() const {
  const float w = float(std::max(1, texture_->width())), h = float(std::max(1, texture_->height()));
  return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

TexturePtr Sprite::CopyToTexture() const {
  return Texture::CopyRegion(*texture_, static_cast<int>(rect_.x), static_cast<int>(rect_.y),
                             static_cast<int>(rect_.width), static_cast<int>(rect_.height), name);
}

TexturePtr GenerateIcon(const std::string& name, int size, const Color& color) {
  size = std::max(4, size);
  auto t = Texture::Create(size, size, nullptr, FilterMode::Bilinear, name);
  const unsigned h = static_cast<unsigned>(std::hash<std::string>{}(name));
  const int glyph = static_cast<int>(h % 4);
  const float r = size * 0.5f, corner = size * 0.18f;
  const Color light = Color::Lerp(color, Color::White(), 0.75f);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float px = x + 0.5f - r, py = y + 0.5f - r;
      // Rounded tile.
      const float qx = std::max(std::abs(px) - (r - corner), 0.0f), qy = std::max(std::abs(py) - (r - corner), 0.0f);
      // qx and qy are how far the pixel lies past the straight part of each edge. At size 64, r is
      // 32 and corner 11.52: a corner pixel at 31.5, 31.5 gives 11.02 twice, 242.9 against 132.7,
      // and stays transparent.
      if (qx * qx + qy * qy > corner * corner) continue;
      bool mark = false;
      const float u = px / r, v = py / r;
      switch (glyph) {
        case 0: mark = u * u + v * v < 0.25f; break;                                     // dot
        case 1: mark = std::abs(u) < 0.15f || std::abs(v) < 0.15f; break;                 // cross
        case 2: mark = std::abs(u) + std::abs(v) < 0.55f; break;                          // diamond
        case 3: mark = v < 0.4f && v > -0.4f && std::abs(u) < (0.4f - v) * 0.6f; break;  // triangle
      }
      t->SetPixel(x, y, mark ? light : color);
    }
  return t;
}

// The first pass only finds places, as the atlas can be created only once its full size is known;
// the second copies pixels. A null texture still takes a place and gets an empty sprite, so all
// three lists share one index.
Atlas PackAtlas(const std::vector<TexturePtr>& textures, int maxWidth, int padding) {
  Atlas a;
  // Shelf packing in the given order: simple, and the icons are of like sizes.
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = padding, y = padding, shelf = 0, width = 0;
  for (auto& t : textures) {
    const int w = t ? t->width() : 0, h = t ? t->height() : 0;
    // With maxWidth 100, padding 2 and three 40 by 40 textures, two land at x 2 and 44; the third
    // would end at 128, so it opens a row at y 44. A texture wider than maxWidth does not wrap out
    // of an empty row: the atlas grows wider instead.
    if (x + w + padding > maxWidth && x > padding) {
      x = padding;
      y += shelf + padding;
      shelf = 0;
    }
    places.push_back({x, y});
    x += w + padding;
    width = std::max(width, x);
    shelf = std::max(shelf, h);
  }
  const int height = y + shelf + padding;
  a.texture = Texture::Create(std::max(1, width), std::max(1, height), nullptr, FilterMode::Bilinear, "Atlas");
  for (size_t i = 0; i < textures.size(); ++i) {
    const auto& t = textures[i];
    if (!t) {
      a.sprites.push_back(Sprite::Create(a.texture, {0, 0, 0, 0}));
      continue;
    }
    a.texture->SetPixels(places[i].x, places[i].y, t->width(), t->height(), t->pixels().data());
    a.sprites.push_back(Sprite::Create(a.texture, {float(places[i].x), float(places[i].y), float(t->width()),
                                                   float(t->height())},
                                       {0.5f, 0.5f}, 100, t->name()));
  }
  return a;
}

}  // namespace engine::render

namespace engine {

ENGINE_REFLECT(SpriteRenderer, engine::Renderer) {
  t.Field("color", &SpriteRenderer::color);
  t.Field("billboard", &SpriteRenderer::billboard);
  t.Field("flipX", &SpriteRenderer::flipX);
  t.Field("flipY", &SpriteRenderer::flipY);
}

// Half the scaled quad's diagonal is used on each axis, so the box does not depend on which way
// the quad faces: 3 by 4 at scale 1 gives 2.5.
render::Bounds SpriteRenderer::bounds() const {
  const Vector2 s = sprite ? sprite->size() : Vector2(0);
  const Vector3 scale = transform()->lossyScale();
  const float r = 0.5f * std::sqrt(s.x * s.x * scale.x * scale.x + s.y * s.y * scale.y * scale.y);
  return {transform()->position(), Vector3(r)};
}

void SpriteRenderer::Collect(const Camera& camera, render::DrawList& out) {
  if (!sprite) return;
  if (!material_) material_ = render::Material::Create("Sprites/Default");
  // The material holds the texture, so the same address is the same texture.
  if (!given_ || givenTexture_ != sprite->texture().get()) {
    material_->SetMainTexture(sprite->texture());
    givenTexture_ = sprite->texture().get();
  }
  if (!given_ || givenColor_ != color) {
    material_->SetColor(color);
    givenColor_ = color;
  }
  given_ = true;
  const Vector2 size = sprite->size();
  const Vector2 pivot = sprite->pivot();
  const Transform* t = transform();
  const Vector3 scale = t->lossyScale();
  Vector3 right, up;
  if (billboard) {
    right = camera.transform()->right() * scale.x;
    up = camera.transform()->up() * scale.y;
  } else {
    right = t->right() * scale.x;
    up = t->up() * scale.y;
  }
  const render::ScreenRect uv = sprite->uvRect();
  float u0 = uv.x, u1 = uv.xMax(), v0 = uv.y, v1 = uv.yMax();
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  auto& m = *mesh_;
  const Vector3 origin = t->position() - right * (pivot.x * size.x) - up * (pivot.y * size.y);
  const Vector3 corners[4] = {origin, origin + right * size.x, origin + right * size.x + up * size.y,
                              origin + up * size.y};
  // With right on +x and up on +y this is -z, the side from which the index order below runs
  // counter-clockwise; the two must change together.
  const Vector3 n = glm::normalize(glm::cross(up, right));
  const Vector2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  // Most sprites are drawn as they were last frame: the quad is rebuilt (and
  // its version raised, which a device reads as a new upload) only on a change.
  const bool same = m.vertices.size() == 4 && m.uv.size() == 4 && m.normals.size() == 4 && m.indices.size() == 6 &&
                    m.colors.empty() && std::equal(corners, corners + 4, m.vertices.begin()) &&
                    std::equal(uvs, uvs + 4, m.uv.begin()) && m.normals[0] == n;
  if (!same) {
    m.colors.clear();
    m.indices = {0, 2, 1, 0, 3, 2};
    m.vertices.assign(corners, corners + 4);
    m.normals.assign(4, n);
    m.uv.assign(uvs, uvs + 4);
    m.MarkChanged();
  }
  doubleSided_ = true;
  // The corners are already in world space, hence the identity matrix. The renderer's own material
  // is passed only when no shared materials are set.
  AddMeshItems(camera, mesh_.get(), Matrix4x4(1), out, sharedMaterials.empty() ? material_.get() : nullptr);
}

}  // namespace engine
