#pragma once
// 2D drawing for the UI toolkit: batches of textured, coloured quads in screen
// pixels (origin bottom-left), submitted per canvas each frame and drawn after
// the cameras in canvas sort order. Consecutive quads with the same texture,
// material and clip rectangle share one draw call, so a HUD built in tree order
// from an atlas costs a handful of calls. Clip rectangles are in the batch's own
// plane (screen pixels, or a world canvas's plane), and shape masks go through
// the stencil (StencilState). Everything here works headless: the draw-call
// count is the same with or without a window.
//
//   QuadBatch batch;                       // kept by the canvas, refilled when dirty
//   batch.Clear();
//   batch.PushClip({0, 0, 200, 100});      // a mask
//   batch.AddRect({10, 10, 64, 64}, Color::White(), atlas, {0, 0, 0.5f, 0.5f});
//   batch.PopClip();
//   Draw2D::Submit(&batch, canvasSortOrder);   // from a Draw2D prepare listener
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/render/Geometry.h"
#include "engine/render/Texture.h"

namespace engine::render {

class Material;

struct Vertex2D {
  Vector2 position;
  Vector2 uv;
  std::uint32_t color;  // RGBA8, red in the lowest byte
};

// One quad: corners counter-clockwise from the bottom-left (bottom-left,
// bottom-right, top-right, top-left), already placed and rotated by the caller.
struct Quad {
  Vector2 position[4];
  Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Color color[4] = {Color::White(), Color::White(), Color::White(), Color::White()};
};

// Shape masks go through the stencil buffer: a mask's graphic raises the
// stencil level where its sprite is opaque (Push), what it masks draws only
// where the level is its depth, and the graphic drawn again lowers it (Pop), so
// sibling masks never see each other's shapes.
enum class StencilOp : std::uint8_t { Keep, Push, Pop };
struct StencilState {
  std::uint8_t level = 0;  // the level drawn at (before a Push, after it for the rest)
  StencilOp op = StencilOp::Keep;
  bool colorWrite = true;  // a hidden mask graphic writes the stencil only
  bool operator==(const StencilState&) const = default;
};

// A run of quads drawn with one call.
struct DrawCommand {
  const Texture* texture = nullptr;    // never null: untextured quads use the white texture
  const Material* material = nullptr;  // null: the default UI shader
  bool clipped = false;
  ScreenRect clip;  // in the batch's own plane (screen pixels, or a world canvas's plane)
  StencilState stencil;
  std::uint32_t firstQuad = 0, quadCount = 0;
};

class QuadBatch {
 public:
  void Clear();

  // Clip rectangles nest: each push intersects with the current one.
  void PushClip(const ScreenRect& r);
  void PopClip();
  bool clipped() const { return !clips_.empty(); }
  const ScreenRect& currentClip() const;
  // The stencil state of the quads added from now on (Clear resets it).
  void SetStencil(const StencilState& s) { stencil_ = s; }
  const StencilState& stencil() const { return stencil_; }

  // Adds a quad; a null texture draws untextured. The batch keeps the texture
  // alive until it is cleared.
  void Add(const Quad& q, const TexturePtr& texture = nullptr, const Material* material = nullptr);
  // An axis-aligned rectangle with a UV sub-rectangle (x, y, width, height in
  // 0..1), rotated by degrees (counter-clockwise) about a pivot given in 0..1
  // of the rectangle.
  void AddRect(const ScreenRect& rect, const Color& color, const TexturePtr& texture = nullptr,
               const ScreenRect& uv = {0, 0, 1, 1}, float rotationDegrees = 0, Vector2 pivot = {0.5f, 0.5f},
               const Material* material = nullptr);

  const std::vector<Vertex2D>& vertices() const { return vertices_; }  // four per quad
  const std::vector<DrawCommand>& commands() const { return commands_; }
  int quadCount() const { return static_cast<int>(vertices_.size() / 4); }
  int drawCallCount() const { return static_cast<int>(commands_.size()); }
  bool empty() const { return vertices_.empty(); }
  bool usesStencil() const;

 private:
  std::vector<Vertex2D> vertices_;
  std::vector<DrawCommand> commands_;
  std::vector<ScreenRect> clips_;
  std::vector<TexturePtr> keep_;  // textures referenced by commands
  StencilState stencil_;
};

std::uint32_t PackColor(const Color& c);

// The frame's 2D pass, driven by the render service after the cameras.
class Draw2D {
 public:
  // Listeners run once a frame right before the 2D pass (the UI lays out and
  // fills its batches there, then submits them). Returns an id for removal.
  static int AddPrepareListener(std::function<void()> listener);
  static void RemovePrepareListener(int id);

  // Queues a batch for this frame's pass. Lower sort orders draw first (under);
  // equal orders keep submission order. The batch must live until the pass ends.
  static void Submit(const QuadBatch* batch, int sortOrder);
  // Quads in a canvas's own plane, placed in the world by localToWorld and drawn
  // with the main camera before the screen-space canvases.
  static void SubmitWorld(const QuadBatch* batch, const Matrix4x4& localToWorld, int sortOrder);

  struct Entry {
    const QuadBatch* batch;
    int sortOrder;
    bool world;
    Matrix4x4 localToWorld;
    std::uint64_t seq;
  };
  // The render service's side: runs the listeners and sorts this frame's
  // submissions; the caller draws them and then calls EndFrame.
  static const std::vector<Entry>& BeginFrame();
  static void EndFrame();

  // Draw calls of the last finished 2D pass (all its batches), with or without a window.
  static int lastFrameDrawCalls();
  static int lastFrameQuads();
};

}  // namespace engine::render
