#pragma once
// An image: a sprite (or a plain colour) drawn simple, nine-sliced, or filled
// to an amount (horizontally, vertically, or radially about a corner, an edge
// or the centre).
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Fill origins by method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial90 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right;
// Radial180 0 bottom, 1 left, 2 top, 3 right; Radial360 0 bottom, 1 right, 2 top, 3 left.

class Image : public Graphic {
 public:
  SpritePtr sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;  // clamped to 0..1 when drawn
  // Pointers hit only where the sprite's alpha reaches this (0: the whole rect).
  float alphaHitTestMinimumThreshold = 0;

  void SetFillAmount(float amount);
  void SetNativeSize();
  Vector2 preferredSize() const override;
  bool Raycast(Vector2 screen) const override;
  bool ShapeContains(Vector2 screen) const override;
  void Populate(GraphicMesh& mesh) override;

 protected:
  bool ContentChanged() override;

 private:
  struct Content {
    SpritePtr sprite;  // held, so a new sprite cannot take the old one's address
    ImageType type = ImageType::Simple;
    bool preserveAspect = false, fillCenter = true, fillClockwise = true;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool operator==(const Content&) const = default;
  };
  Content drawnContent_;
  void PopulateSimple(GraphicMesh& mesh, const Rect& r, Vector4 uv);
  void PopulateSliced(GraphicMesh& mesh, const Rect& r, Vector4 uv);
  void PopulateFilled(GraphicMesh& mesh, const Rect& r, Vector4 uv);
};

// A texture shown as it is (render targets: the minimap), with a UV rectangle.
class RawImage : public Graphic {
 public:
  render::TexturePtr texture;
  Vector4 uvRect{0, 0, 1, 1};  // x, y, width, height

  Vector2 preferredSize() const override;
  void Populate(GraphicMesh& mesh) override;

 protected:
  bool ContentChanged() override;

 private:
  render::TexturePtr drawnTexture_;
  Vector4 drawnUv_{0, 0, 1, 1};
};

}  // namespace engine::ui
