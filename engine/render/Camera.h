#pragma once
// Cameras: a view of the world from the object's transform (looking along its
// +z, y up). Conversions, rays and frustum tests work headless, sized by the
// target texture, the window or the screen size set on the application.
//
// Screen points are pixels with the origin at the bottom-left; viewport points
// run 0..1 over the camera's rectangle; the z of either is the distance in front
// of the camera along its forward axis.
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/LayerMask.h"
#include "engine/render/Geometry.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
 public:
  // Fields, in data order.
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  float depth = 0;             // lower draws first
  LayerMask cullingMask = 0xFFFFFFFFu;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  Vector4 rect{0, 0, 1, 1};  // viewport rectangle: x, y, width, height in 0..1
  // A texture the camera draws into instead of the screen (the minimap).
  render::TexturePtr targetTexture;

  void OnEnable() override;
  void OnDisable() override;

  // The main camera: the first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  // Enabled cameras in drawing order (depth, then enabling order).
  static std::vector<Camera*> allCameras();
  // The same into a buffer the caller keeps, so a frame's walk allocates nothing.
  static void allCameras(std::vector<Camera*>& out);

  // Size of what the camera draws into, and its pixel rectangle there.
  int targetWidth() const;
  int targetHeight() const;
  render::ScreenRect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4x4 worldToCameraMatrix() const;  // right-handed view space, looking down -z
  Matrix4x4 projectionMatrix() const;     // GL style, depth -1..1
  Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
  // The projection the device draws with: reversed depth (near 1, far 0) when available.
  Matrix4x4 DeviceProjection(bool reversedZ) const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  render::Ray ScreenPointToRay(const Vector3& screen) const;
  render::Ray ViewportPointToRay(const Vector3& viewport) const;

  // World-space planes: left, right, bottom, top, near, far (normals inward).
  render::Frustum CalculateFrustumPlanes() const;
  bool IsVisible(const render::Bounds& worldBounds) const;
  bool SeesLayer(int layer) const;

  // Draws this camera now (also when disabled), into its target. Headless it
  // only counts.
  void Render();
  int renderCount() const { return renderCount_; }

 private:
  int renderCount_ = 0;
  std::uint64_t enableSeq_ = 0;
};

}  // namespace engine
