#pragma once
// The sun's one shadow map: an orthographic view along the sun that covers the
// camera's near range (up to the quality level's shadow distance). The view is
// fitted to a sphere around that slice of the camera's frustum and moved in
// whole texels, so shadows do not swim as the camera turns and moves.
#include "engine/math/Types.h"
#include "engine/render/Geometry.h"

namespace engine {
class Camera;
class Light;
struct QualityLevel;
}  // namespace engine

namespace engine::render {

struct ShadowPlan {
  bool active = false;
  int resolution = 0;  // texels along a side
  bool soft = false;
  float distance = 0;  // metres from the camera the shadows reach; they fade out before
  float radius = 0;    // half the side of the covered square, metres
  Vector3 direction{0, -1, 0};
  Matrix4x4 view{1};
  Matrix4x4 projection{1};  // GL style, depth -1..1
  Matrix4x4 viewProjection() const { return projection * view; }
  float texelSize() const { return resolution > 0 ? 2 * radius / static_cast<float>(resolution) : 0; }
};

// Space left towards the sun beyond the covered sphere, so that tall things
// outside it still cast into it.
inline constexpr float ShadowCasterReach = 120;

// Inactive when the quality level draws no shadows, there is no sun or the sun
// casts none.
ShadowPlan PlanSunShadow(const Camera& camera, const Light* sun, const QualityLevel& quality);

}  // namespace engine::render
