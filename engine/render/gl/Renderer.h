#pragma once
// The GL drawing of the render model. Private to the render facility; only
// used while a device (window and context) exists.
#include "engine/render/Draw2D.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"

#include <array>
#include <vector>

namespace engine {
class Camera;
}

namespace engine::render::gl {

// Frees a mesh's GPU buffers (deferred to the device's next frame).
void ReleaseMesh(Mesh::GpuHandle& handle);

class Renderer {
 public:
  bool Init(bool reversedZ);
  void Shutdown();

  // Sets the viewport for the camera in its target and clears as it asks.
  void BeginCamera(const Camera& camera, int targetWidth, int targetHeight);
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
  };
  bool Build(Program& p, const char* defines, const char* vs, const char* fs);
  void Upload(const Mesh& m);
  void ApplyMaterial(const Program& p, const Material& m);
  const Program& ProgramFor(int shaderId) const;
  void SetFrameUniforms(const Program& p, const Camera& camera);
  void DrawSky(const Camera& camera);

  bool reversedZ_ = false;
  Program lit_, unlit_, reveal_, sky_, ui_, shine_;
  unsigned skyVao_ = 0;
  unsigned instanceVbo_ = 0;
  std::vector<float> instanceData_;
  unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  size_t uiQuadCapacity_ = 0;
  Matrix4x4 viewProj_{1};
  Vector3 eye_{0};
};

}  // namespace engine::render::gl
