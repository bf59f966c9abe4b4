#pragma once
// The GL drawing of the render model. Private to the render facility; only
// used while a device (window and context) exists.
#include "engine/render/Draw2D.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"

#include <array>
#include <vector>
#include "engine/render/Shadows.h"

namespace engine {
class Camera;
class Light;
}  // namespace engine

namespace engine::render::gl {

// Frees a mesh's GPU buffers (deferred to the device's next frame).
void ReleaseMesh(Mesh::GpuHandle& handle);

class Renderer {
 public:
  bool Init(bool reversedZ);
  void Shutdown();

  // Draws the sun's shadow map from the casters (before the camera's target is
  // bound); an inactive plan turns shadows off for the next camera.
  int DrawShadowMap(const DrawList& casters, const ShadowPlan& plan);
  // Sets the viewport for the camera in its target, clears as it asks and picks
  // the lights it draws with.
  void BeginCamera(const Camera& camera, int targetWidth, int targetHeight);
  // Draws the camera's image, as it stands in the bound target, through an
  // image-effect material. Returns the draw calls (0 for a shader that is not an
  // image effect).
  int DrawPostEffect(const Material& material, const Camera& camera);
  // Draws the sorted list; returns the draw calls issued.
  int DrawItems(const DrawList& list, const Camera& camera);
  int DrawLines(const Mesh& lines, const Camera& camera);
  // The 2D pass: world canvases with the camera (when there is one), then screen canvases.
  int Draw2D(const std::vector<Draw2D::Entry>& entries, int width, int height, const Camera* worldCamera);

  void FlushReleases();
  std::vector<Mesh::GpuHandle> pendingMeshes;

 private:
  struct Program {
    unsigned id = 0;
    int uModel = -1, uViewProj = -1, uColor = -1, uMainST = -1, uEye = -1, uAmbient = -1;
    int uSunDir = -1, uSunColor = -1, uPointCount = -1, uPointPos = -1, uPointColor = -1, uPointRange = -1;
    int uFogMode = -1, uFogParams = -1, uFogColor = -1, uProgress = -1, uTex = -1, uInstanced = -1;
    int uInvViewProj = -1, uSky = -1, uHorizon = -1, uGround = -1, uRotation = -1, uExposure = -1;
    int uShine = -1, uClipRect = -1, uClipOn = -1, uAlphaClip = -1;
    int uLightDir = -1, uLightCone = -1, uShadowMap = -1, uShadowMatrix = -1, uShadowParams = -1;
    int uShadowSoft = -1, uResolution = -1, uTime = -1, uDistortion = -1, uIntensity = -1;
  };
  static constexpr int MaxLights = 8;
  // An instance: its model matrix, then its colour.
  static constexpr int InstanceFloats = 20;
  // The lights of the camera being drawn, as the shaders take them.
  struct Lights {
    Vector3 sunDir{0, -1, 0};
    Vector3 sunColor{0};
    int count = 0;
    float pos[MaxLights * 3] = {}, color[MaxLights * 3] = {}, range[MaxLights] = {};
    float dir[MaxLights * 3] = {}, cone[MaxLights * 2] = {};
  };
  bool Build(Program& p, const char* defines, const char* vs, const char* fs);
  void Upload(const Mesh& m);
  // Draws the run of items [begin, end) of one mesh, instanced when there are
  // several; returns the calls issued.
  int DrawRun(const Program& p, const DrawList& list, size_t begin, size_t end, unsigned mode);
  void ApplyMaterial(const Program& p, const Material& m);
  const Program& ProgramFor(int shaderId) const;
  void SetFrameUniforms(const Program& p, const Camera& camera);
  void DrawSky(const Camera& camera);
  void PickLights(const Camera& camera);
  void BindWorldTexture(const Texture& t);
  void EnsureShadowTarget(int size);

  bool reversedZ_ = false;
  Program lit_, unlit_, reveal_, sky_, ui_, shine_, depth_, crosshatch_, tint_;
  unsigned skyVao_ = 0;
  unsigned instanceVbo_ = 0;
  std::vector<float> instanceData_;
  std::vector<float> staging_;  // vertex data on its way to a buffer, kept between uploads
  std::vector<std::pair<float, const Light*>> lightScratch_;
  Lights lights_;
  // The sun's shadow map, and how the next camera samples it.
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  bool shadowOn_ = false, shadowSoft_ = false;
  Matrix4x4 shadowSample_{1};
  Vector4 shadowParams_{0};  // on, distance, texel in the map's uv, normal offset in metres
  // The image an effect reads: a copy of the camera's pixels.
  unsigned postSource_ = 0, postVao_ = 0;
  int postWidth_ = 0, postHeight_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  size_t uiQuadCapacity_ = 0;
  Matrix4x4 viewProj_{1};
  Vector3 eye_{0};
};

}  // namespace engine::render::gl
