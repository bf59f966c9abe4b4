#pragma once
// Lines and trails: ribbons that face the camera, with widths and colours from
// start to end. The ribbon's u coordinate runs 0..1 along the line, so a
// "Reveal" material shows its first "_Progress" fraction.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <deque>
#include <vector>

namespace engine {

class LineRenderer : public Renderer {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;  // false: positions are in the object's local space
  bool loop = false;
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::White(), endColor = Color::White();

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n);
  void SetPosition(int index, const Vector3& p);  // an index outside the line is logged and ignored
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& p) { positions = p; }
  void SetWidth(float start, float end) { startWidth = start; endWidth = end; }
  void SetColors(const Color& start, const Color& end) { startColor = start; endColor = end; }

  render::Bounds bounds() const override;
  void Collect(const Camera& camera, render::DrawList& out) override;
  const render::Mesh& ribbon() const { return *mesh_; }

 private:
  render::MeshPtr mesh_ = std::make_shared<render::Mesh>("Line");
  std::vector<Vector3> scratchPoints_;
  std::vector<float> scratchWidths_;
  std::vector<Color> scratchColors_;
};

// Leaves a fading ribbon behind a moving object.
class TrailRenderer : public Renderer {
 public:
  float time = 1;               // seconds a point lives
  float minVertexDistance = 0.1f;
  bool emitting = true;
  float startWidth = 0.2f, endWidth = 0;
  Color startColor = Color::White(), endColor = Color(1, 1, 1, 0);

  // Records the object's position; called once a frame by the render pass.
  void Advance(double now);
  void AdvanceFrame(float, double now) override { Advance(now); }
  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const { return points_[static_cast<size_t>(index)].position; }

  render::Bounds bounds() const override;
  void Collect(const Camera& camera, render::DrawList& out) override;

 private:
  struct Point {
    Vector3 position;
    double born;
  };
  std::deque<Point> points_;
  double now_ = 0;
  render::MeshPtr mesh_ = std::make_shared<render::Mesh>("Trail");
  std::vector<Vector3> scratchPoints_;
  std::vector<float> scratchWidths_;
  std::vector<Color> scratchColors_;
};

namespace render {
// A camera-facing strip through the points (world space), with widths and
// colours given per point.
void BuildRibbon(Mesh& mesh, const Vector3* points, const float* widths, const Color* colors, int count,
                 const Vector3& eye, bool loop = false);
}  // namespace render

}  // namespace engine
