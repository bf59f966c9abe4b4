#pragma once
// A canvas: the root of a UI tree, drawn on the screen (scaled by its
// CanvasScaler) or placed in the world. A nested canvas with overrideSorting
// draws with its own sort order. Each frame the canvases lay out their trees
// (anchors, layout groups, fitters, masks, groups), then fill one quad batch
// per sorted canvas for render/'s 2D pass. Masks clip to their rects in the
// canvas's own plane (so world-space canvases clip too); a shape mask also
// raises the stencil under its sprite before what it masks and lowers it after.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

class Font;
class Graphic;
struct GraphicMesh;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;

  float scaleFactor() const { return scale_; }
  bool isRootCanvas() const;
  // The canvas whose batch this one draws into (itself when it sorts on its own).
  Canvas* batchCanvas() const;
  Canvas* rootCanvas() const;
  bool isScreenSpace() const { return rootCanvas()->renderMode != RenderMode::WorldSpace; }
  // Graphics of this canvas's batch in drawing order, as of the last layout pass.
  const std::vector<Graphic*>& graphics() const { return graphics_; }
  const render::QuadBatch& batch() const { return batch_; }

  void OnEnable() override;
  void OnDisable() override;

  // Lays out every canvas now (the UI service does this before drawing, the
  // event system before its first raycast of a frame).
  static void ForceUpdateCanvases();
  // Fills the batch of every canvas whose graphics changed since its last
  // fill, from the current layout.
  static void BuildBatches();
  // Canvases that draw, sorted by sort order (lower first), as of the last layout pass.
  static const std::vector<Canvas*>& SortedBatchCanvases();
  // Something changed; kept for callers that expect to flag it (every draw
  // lays out, and each canvas compares its graphics before filling).
  static void MarkDirty() {}
  // Screen size used by layout; the application's screen unless set (tests).
  static void SetScreenSizeOverride(int width, int height);

 private:
  void LayoutRoot(float width, float height, float dpi);
  void FillBatch();
  // Orders the items by layer and draw call and fills the batch from them.
  void Order();
  static Rect Fill(GraphicMesh& mesh, const Graphic& g, Font& font, float alpha, bool shapeOnly);
  float scale_ = 1;
  Canvas* root_ = nullptr;
  std::vector<Graphic*> graphics_;
  render::QuadBatch batch_;
  struct BatchItem {
    GraphicMesh* mesh;
    const render::Material* material;
    Rect bounds;
    int depth, order, clipIndex;
    render::StencilState stencil;
  };
  // A shape mask whose level is lowered again once its masked graphics are in.
  struct PendingPop {
    int end;
    BatchItem item;
  };
  // The graphics of the last fill: the batch is kept while they and their state stay.
  std::vector<Graphic*> filledGraphics_;
  bool filled_ = false;
  std::vector<BatchItem> items_;
  std::vector<PendingPop> pops_;
  std::vector<BatchItem*> order_;
  // The items of the last fill and their order (indices into items_), kept
  // while no item's draw call or overlaps change.
  struct LastItem {
    const GraphicMesh* mesh;
    const render::Texture* texture;
    const render::Material* material;
    Rect bounds;
    int clipIndex;
    render::StencilState stencil;
  };
  bool OrderStands() const;
  std::vector<LastItem> lastItems_;
  std::vector<int> lastOrder_;
  bool ordered_ = false;
  std::vector<Rect> clips_;
  friend struct LayoutWalker;
};

}  // namespace engine::ui
