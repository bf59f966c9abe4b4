#pragma once
// Sprites (a region of a texture with a pivot), generated grey-box icons and
// atlases, and world-space sprites that face the camera.
#include "engine/render/Geometry.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::render {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

class Sprite {
 public:
  // rect in pixels of the texture; pivot in 0..1 of the rect. A rect outside
  // the texture is clipped to it.
  static SpritePtr Create(TexturePtr texture, const ScreenRect& rect, Vector2 pivot = {0.5f, 0.5f},
                          float pixelsPerUnit = 100, std::string name = {});
  static SpritePtr FromTexture(TexturePtr texture, std::string name = {});

  std::string name;
  const TexturePtr& texture() const { return texture_; }
  const ScreenRect& rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // The rect in texture coordinates (x, y, width, height in 0..1).
  ScreenRect uvRect() const;
  // World size at pixelsPerUnit.
  Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
  // The sprite's pixels as a texture of their own (copied on the CPU).
  TexturePtr CopyToTexture() const;

 private:
  TexturePtr texture_;
  ScreenRect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100;
};

// A grey-box icon: a rounded tile of the colour with a simple glyph chosen by
// the name (so different names look different), size x size pixels.
TexturePtr GenerateIcon(const std::string& name, int size, const Color& color);

// Packs textures into one atlas texture (rows, with padding) and returns a
// sprite per texture, in order.
struct Atlas {
  TexturePtr texture;
  std::vector<SpritePtr> sprites;
};
Atlas PackAtlas(const std::vector<TexturePtr>& textures, int maxWidth = 2048, int padding = 2);

}  // namespace engine::render

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  render::SpritePtr sprite;
  Color color = Color::White();
  bool billboard = true;  // faces the camera; otherwise lies in the object's xy plane
  bool flipX = false, flipY = false;

  render::Bounds bounds() const override;
  void Collect(const Camera& camera, render::DrawList& out) override;

 private:
  render::MeshPtr mesh_ = std::make_shared<render::Mesh>("Sprite");
  render::MaterialPtr material_;
  // What material_ was last given (it is this renderer's alone), so a sprite
  // drawn unchanged frame after frame does not look its properties up again.
  const render::Texture* givenTexture_ = nullptr;
  Color givenColor_;
  bool given_ = false;
};

}  // namespace engine
