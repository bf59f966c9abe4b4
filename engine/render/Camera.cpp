/*
 * Keeps the list of enabled cameras, builds their view and projection matrices, and converts
 * points between world, viewport and screen space. The size of the target and the clamped viewport
 * rectangle give pixelRect, which sets the aspect of the projection and the scale of screen
 * points. Viewport points run from 0 to 1 across that rectangle, screen points are in target
 * pixels, and in both z is the distance ahead of the camera. Drawing itself is handed to
 * RenderService.
 */
#include "engine/render/Camera.h"

#include "engine/app/Application.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Device.h"
#include "engine/render/RenderService.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_ENUM(CameraClearFlags, {"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor},
            {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing});

// targetTexture is not declared here, so it is set from code and not from data.
ENGINE_REFLECT(Camera, engine::Behaviour) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("orthographic", &Camera::orthographic);
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("depth", &Camera::depth);
  t.Field("cullingMask", &Camera::cullingMask);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("rect", &Camera::rect);
  t.Method("Render", &Camera::Render);
}

namespace {
// Holds plain pointers, so a camera must go through OnDisable before it is destroyed. The local
// static is built on first use, whatever the order of static initialisation.
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cams;
  return cams;
}
std::uint64_t enableCounter = 0;
}  // namespace

void Camera::OnEnable() {
  // Enabling again takes a new, later number: if A has 1 and B has 2, switching A off and on gives
  // it 3, and B then wins in main() when both carry the tag.
  enableSeq_ = ++enableCounter;
  Enabled().push_back(this);
}

void Camera::OnDisable() {
  auto& c = Enabled();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : Enabled())
    if (c->CompareTag("MainCamera") && (!best || c->enableSeq_ < best->enableSeq_)) best = c;
  return best;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> c;
  allCameras(c);
  return c;
}

void Camera::allCameras(std::vector<Camera*>& out) {
  // Sorts a copy, leaving the enabled list untouched; a caller that keeps its vector between calls
  // also reuses its storage.
  out.assign(Enabled().begin(), Enabled().end());
  // Enabling order is unique, so a plain sort is stable here and needs no temporary buffer.
  std::sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    // A NaN depth would break the ordering the sort relies on; it draws as 0.
    const float da = a->depth == a->depth ? a->depth : 0.0f, db = b->depth == b->depth ? b->depth : 0.0f;
    // Lower depth comes first: depths 1, NaN, -1 come out as -1, NaN, 1.
    if (da != db) return da < db;
    return a->enableSeq_ < b->enableSeq_;
  });
}

int Camera::targetWidth() const {
  if (targetTexture) return targetTexture->width();
  if (auto* d = render::Device::Current()) return d->width();
  return app::Application::ScreenWidth();
}

int Camera::targetHeight() const {
  if (targetTexture) return targetTexture->height();
  if (auto* d = render::Device::Current()) return d->height();
  return app::Application::ScreenHeight();
}

render::ScreenRect Camera::pixelRect() const {
  const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
  // The viewport rectangle is clamped to the target, as a rectangle partly
  // outside it draws only the part inside.
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  // rect.z and rect.w are width and height. With x 0.75 and width 0.5 the right edge 1.25 clamps
  // to 1, so an 800-pixel target gives x 600 and width 200.
  const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  const auto r = pixelRect();
  // An empty rectangle or target has no height to divide by; 1 keeps the projection finite.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  // Scale is not part of a view: only position and rotation.
  const Matrix4x4 pose = glm::translate(Matrix4x4(1), t->position()) * glm::mat4_cast(t->rotation());
  // The camera looks along its own +z, while glm's right-handed projections look along -z, hence
  // the flip after the inverse. A point 5 ahead gets view z -5.
  return glm::scale(Matrix4x4(1), Vector3(1, 1, -1)) * glm::inverse(pose);
}

namespace {
float SafeNear(float n) { return std::max(n, 1e-5f); }
// Keeps far beyond near, as equal planes would divide by zero in the projection: near 10 with far
// 5 gives a far of about 10.001.
float SafeFar(float n, float f) { return std::max(f, SafeNear(n) * 1.0001f + 1e-5f); }
}  // namespace

Matrix4x4 Camera::projectionMatrix() const {
  const float n = SafeNear(nearClipPlane), f = SafeFar(nearClipPlane, farClipPlane), a = aspect();
  // orthographicSize is half the height: size 5 at aspect 2 shows an area 20 wide and 10 high.
  if (orthographic) return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, f);
  // The field of view is vertical and in degrees; the clamp keeps it off 0 and 180, where the
  // projection degenerates.
  return glm::perspective(std::clamp(fieldOfView, 1e-3f, 179.0f) * math::Deg2Rad, a, n, f);
}

// For depth-buffer use; the point conversions below stay on projectionMatrix() whichever depth
// direction the device has.
Matrix4x4 Camera::DeviceProjection(bool reversedZ) const {
  if (!reversedZ) return projectionMatrix();
  const float n = SafeNear(nearClipPlane), f = SafeFar(nearClipPlane, farClipPlane), a = aspect();
  // Near and far swapped in a 0..1 depth range: near lands on 1, far on 0.
  if (orthographic)
    return glm::orthoRH_ZO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, f, n);
  return glm::perspectiveRH_ZO(std::clamp(fieldOfView, 1e-3f, 179.0f) * math::Deg2Rad, a, f, n);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
  const Vector4 clip = projectionMatrix() * view;
  // In perspective w is the distance ahead, which is zero level with the eye; the tiny value
  // avoids the division by zero. Behind the camera w is negative, so x and y come out mirrored and
  // callers should check that the returned z is positive.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  const auto r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  const auto r = pixelRect();
  // An axis without extent gives 0 instead of dividing by zero.
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const Matrix4x4 invP = glm::inverse(projectionMatrix());
  // Maps 0..1 back to -1..1 and takes the point on the near plane, which is -1 in glm's default
  // clip depth.
  Vector4 p = invP * Vector4(v.x * 2 - 1, v.y * 2 - 1, -1, 1);
  // Undoes the perspective divide; without it p is not yet a position in view space.
  p /= p.w;
  Vector3 view;
  if (orthographic) {
    // Parallel projection: x and y are the same at any depth, so just z is replaced, negated
    // because the view looks along -z.
    view = {p.x, p.y, -v.z};
  } else {
    // Along the line through the eye and the near-plane point, at depth v.z.
    view = Vector3(p) * (v.z / -p.z);
  }
  // For example, with the near plane at 0.1, p.z is -0.1; a depth of 10 scales the point by 100
  // and lands on view z -10.
  return Vector3(glm::inverse(worldToCameraMatrix()) * Vector4(view, 1));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

render::Ray Camera::ViewportPointToRay(const Vector3& v) const {
  // Uses the same near limit as the projection. A raw near of 0 would put this point on the eye
  // and leave normalize a zero-length vector.
  const Vector3 onNear = ViewportToWorldPoint({v.x, v.y, SafeNear(nearClipPlane)});
  // Orthographic rays are all parallel, so the viewport point moves the origin and not the
  // direction.
  if (orthographic) return {onNear, transform()->forward()};
  const Vector3 eye = transform()->position();
  return {onNear, glm::normalize(onNear - eye)};
}

render::Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

render::Frustum Camera::CalculateFrustumPlanes() const { return render::FrustumFromMatrix(viewProjectionMatrix()); }

// Works the planes out again on each call; to test many bounds, take CalculateFrustumPlanes() once
// and reuse it.
bool Camera::IsVisible(const render::Bounds& b) const { return render::TestPlanesAABB(CalculateFrustumPlanes(), b); }

bool Camera::SeesLayer(int layer) const { return Layers::InMask(layer, cullingMask); }

void Camera::Render() {
  // Counted before drawing, so code run during the render already sees the new count.
  ++renderCount_;
  render::RenderService::RenderCameraNow(this);
}

}  // namespace engine
