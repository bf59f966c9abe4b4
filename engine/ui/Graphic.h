#pragma once
// The base of everything a canvas draws: colour, raycast target, an optional
// material (a shader by name, "UI/Shine"), and an alpha cross-fade that runs on
// top of the colour's alpha.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Rect.h"

namespace engine::render {
class Material;
using MaterialPtr = std::shared_ptr<Material>;
}  // namespace engine::render

namespace engine::ui {

class Canvas;
class RectTransform;

// What a graphic adds to its canvas's batch: quads in screen pixels with one texture.
struct GraphicMesh {
  std::vector<render::Quad> quads;
  render::TexturePtr texture;  // null: the shared UI atlas's white texels
};

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  std::string material;  // a shader name; empty for the default UI shader

  // The graphic's own material instance, drawn in place of the one the
  // `material` name gives: an effect (the shine) makes one with its shader and
  // sets its properties every frame. Null gives the graphic back its default.
  void SetMaterialInstance(render::MaterialPtr m);
  render::Material* materialInstance() const { return instance_.get(); }
  // The material the graphic draws with (its instance, the named one, or null
  // for the default UI shader).
  const render::Material* currentMaterial() const;

  RectTransform* rectTransform() const;
  // The canvas this graphic is drawn in (as of the last layout pass).
  Canvas* canvas() const { return canvas_; }

  // Fades the extra alpha to `alpha` over `duration` seconds (scaled time unless ignoreTimeScale).
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  float GetAlpha() const { return fadeAlpha_; }
  void SetAlpha(float a);
  // A colour multiplied over the graphic's own (a selectable's state tint).
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }

  // True when a screen point inside the rect counts as a hit (for shapes that
  // are not their rect).
  virtual bool Raycast(Vector2 /*screen*/) const { return true; }
  // True where the graphic's shape covers a screen point, as a shape mask cuts:
  // its rect, or for a sprite the texels at least half opaque.
  virtual bool ShapeContains(Vector2 screen) const;
  // Layout sizes the graphic asks for; 0 when it has no preference.
  virtual Vector2 preferredSize() const { return {0, 0}; }
  // Fills the graphic's quads for this frame (screen pixels; colours not yet
  // multiplied by the group and fade alphas).
  virtual void Populate(GraphicMesh& mesh) = 0;

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  // The layout pass's side.
  struct Placement {
    Canvas* canvas = nullptr;
    float groupAlpha = 1;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;            // screen pixels, when clipped
    bool visible = true;  // a mask's hidden graphic still catches pointers
    int depth = 0;        // drawing order within its canvas
    // Shape masks: the level this graphic draws at, and for a mask's own
    // graphic the op that raises it and the end of what it masks (an index
    // into its canvas's graphics).
    render::StencilState stencil;
    int maskEnd = -1;
    // The graphic of the innermost shape mask above (pointers outside its shape
    // miss), as of the last layout pass.
    const Graphic* shapeMask = nullptr;
  };
  void SetPlacement(const Placement& p);
  const Placement& placement() const { return placement_; }
  const render::Material* materialForDraw();

 protected:
  // Whether what Populate reads beyond the rect, colour and placement (which
  // the canvas compares itself) changed since the last call; each call takes
  // the current values as the new reference. A canvas keeps a graphic's quads,
  // and its whole batch, while nothing changed. A graphic that cannot tell
  // answers true and is filled every frame.
  virtual bool ContentChanged() { return true; }

  // Helpers for Populate: a rect-local rectangle with a UV rectangle.
  void AddLocalRect(GraphicMesh& mesh, const Rect& local, Vector4 uv, const Color& c) const;
  void AddLocalQuad(GraphicMesh& mesh, const Vector2 local[4], const Vector2 uv[4], const Color& c) const;

 private:
  friend class Canvas;
  friend struct LayoutWalker;
  // What the canvas compares before reusing the quads of the last fill.
  struct DrawnState {
    glm::mat3 toScreen{1.f};
    Rect rect;
    Color color, tint;
    float alpha = 1, scale = 1;
    bool visible = true, clipped = false;
    Rect clip;
    render::StencilState stencil;
    int maskEnd = -1;
    const render::Material* material = nullptr;
    std::uint64_t atlases = 0;
    bool operator==(const DrawnState&) const = default;
  };
  // True when the graphic must be populated again (its state is kept as the new reference).
  bool Changed(const render::Material* material, std::uint64_t atlases);
  GraphicMesh mesh_;  // the quads of the last fill, as drawn (tinted, faded)
  DrawnState drawn_;
  bool haveDrawn_ = false;  // drawn_ holds the state of the last fill
  bool meshFilled_ = false;  // mesh_ and bounds_ hold what drawn_ gives
  bool repopulate_ = true;   // this fill populates again
  Rect bounds_;
  Placement placement_;
  Canvas* canvas_ = nullptr;
  Color tint_ = Color::White();
  float fadeAlpha_ = 1, fadeFrom_ = 1, fadeTo_ = 1, fadeDuration_ = 0, fadeElapsed_ = 0;
  bool fading_ = false, fadeUnscaled_ = false;
  std::shared_ptr<render::Material> material_;
  std::shared_ptr<render::Material> instance_;
  std::string materialName_;
};

}  // namespace engine::ui
