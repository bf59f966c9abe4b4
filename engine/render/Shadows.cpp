/*
 * Fits one square, orthographic shadow map around the near part of a camera's view. The slice's
 * corners give a bounding sphere, and the sphere gives the light's view and projection. Nothing is
 * kept between calls, so steadiness from frame to frame comes only from rounding the radius and
 * centre.
 */
#include "engine/render/Shadows.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"

namespace engine::render {

ShadowPlan PlanSunShadow(const Camera& camera, const Light* sun, const QualityLevel& q) {
  ShadowPlan p;
  if (!sun || sun->shadows == LightShadows::None || q.shadowResolution <= 0 || sun->intensity <= 0) return p;
  Vector3 dir = sun->transform()->forward();
  // Normalizing a zero-length direction would divide by zero and spread NaN into both matrices.
  if (!std::isfinite(dir.x) || glm::length(dir) < 1e-4f) return p;
  dir = glm::normalize(dir);

  const Transform* ct = camera.transform();
  const Vector3 eye = ct->position(), fwd = ct->forward(), right = ct->right(), up = ct->up();
  const float nearD = std::max(camera.nearClipPlane, 0.01f);
  // The 0.1 keeps the slice from collapsing, so the radius, and the texel size divided by below,
  // stay above zero.
  const float farD = std::max(nearD + 0.1f, std::min(camera.farClipPlane, q.shadowDistance));
  const float aspect = camera.aspect() > 0 ? camera.aspect() : 1.0f;
  auto half = [&](float d) {
    if (camera.orthographic) return Vector2(camera.orthographicSize * aspect, camera.orthographicSize);
    const float h = d * std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * math::Deg2Rad);
    return Vector2(h * aspect, h);
  };
  Vector3 corners[8];
  int k = 0;
  for (float d : {nearD, farD}) {
    const Vector2 h = half(d);
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) corners[k++] = eye + fwd * d + right * (h.x * sx) + up * (h.y * sy);
  }
  Vector3 center(0);
  for (const Vector3& c : corners) center += c;
  center /= 8.0f;
  // A sphere's size does not depend on where the camera faces; 43.2 rounds up to 43.5.
  float radius = 0;
  for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - center));
  // Whole half-metres: the map's scale holds still while the camera turns.
  radius = std::ceil(radius * 2) * 0.5f;

  // lookAt degenerates when up is parallel to the view direction, as under an overhead sun.
  const Vector3 lightUp = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  const Matrix4x4 axes = glm::lookAtRH(Vector3(0), dir, lightUp);
  // The centre moves in whole texels across the light's view.
  const float texel = 2 * radius / static_cast<float>(q.shadowResolution);
  // With radius 64 and 2048 texels a texel is 0.0625, so x = 10.1 becomes 10.0625.
  Vector3 local = Vector3(axes * Vector4(center, 1));
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  center = Vector3(glm::inverse(axes) * Vector4(local, 1));

  // Pulls the eye sunward past the sphere, so casters outside the slice still reach the map.
  const float back = radius + ShadowCasterReach;
  p.active = true;
  p.resolution = q.shadowResolution;
  p.soft = q.softShadows && sun->shadows == LightShadows::Soft;
  p.distance = farD;
  p.radius = radius;
  p.direction = dir;
  p.view = glm::lookAtRH(center - dir * back, center, lightUp);
  p.projection = glm::orthoRH_NO(-radius, radius, -radius, radius, 0.0f, back + radius);
  return p;
}

}  // namespace engine::render
