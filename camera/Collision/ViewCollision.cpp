/*
 * Turns physics queries into a stopping distance for the camera. Each view algorithm casts back
 * from around the camera target, lets NearestBlocking pick the closest wall, subtracts a tolerance
 * and has Finish bound the result. NearestBlocking also reports see-through objects to the
 * transparency manager, so a query does more than return a number. TargetCollision stands apart:
 * it casts from the head toward the camera target and returns a share, not a distance.
 */
#include "camera/Collision/ViewCollision.h"

#include <algorithm>

#include "camera/Collision/CollisionMarkers.h"
#include "camera/Config/Config.h"
#include "camera/Transparency/TransparencyManager.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"
#include "engine/physics/Collider.h"

namespace Game::Character::CollisionSystem {

using engine::Vector3;

// The order of the tests decides. A trigger neither blocks nor fades, whatever its tags, and an
// object that is both ignored and see-through is ignored, so it is not faded. An IgnoreCollision
// that does not apply to the current mode still leaves the tags to be tested.
ViewCollision::CollisionClass ViewCollision::GetCollisionClass(const engine::Collider* collider,
                                                               const std::string& ignoreTag,
                                                               const std::string& transparentTag) {
  if (!collider) return CollisionClass::Ignore;
  if (collider->isTrigger) return CollisionClass::Trigger;
  engine::SceneObject* o = collider->gameObject();
  if (auto* ignore = o->GetComponent<IgnoreCollision>(); ignore && ignore->IsWorkingForCurrentCamera())
    return CollisionClass::Ignore;
  if (o->CompareTag(ignoreTag)) return CollisionClass::Ignore;
  if (o->GetComponent<TransparentCollision>() || o->CompareTag(transparentTag))
    return CollisionClass::IgnoreTransparent;
  return CollisionClass::Collision;
}

ViewCollision::CollisionClass ViewCollision::Classify(const engine::Collider* collider) const {
  static const std::string none;
  const std::string* ignore = config_.FindString("IgnoreCollisionTag");
  const std::string* transparent = config_.FindString("TransparentCollisionTag");
  return GetCollisionClass(collider, ignore ? *ignore : none, transparent ? *transparent : none);
}

float ViewCollision::Value(const char* key) const { return config_.GetFloat(key); }

bool ViewCollision::NearestBlocking(std::vector<engine::RaycastHit>& hits, float& distance) const {
  std::sort(hits.begin(), hits.end(), RayHitComparer{});
  bool found = false;
  // The loop goes on past the first wall so that see-through objects behind it are reported too,
  // while found protects the nearest distance. Without a wall, distance is left untouched.
  for (const engine::RaycastHit& hit : hits) {
    switch (Classify(hit.collider)) {
      case CollisionClass::Collision:
        if (!found) {
          distance = hit.distance;
          found = true;
        }
        break;
      case CollisionClass::IgnoreTransparent:
        TransparencyManager::Instance()->UpdateObject(hit.collider->gameObject());
        break;
      default:
        break;
    }
  }
  return found;
}

// With MinDistance 0.5 and distance 5, a result of 0.2 becomes 0.5; with distance 0.3 it becomes
// 0.3.
float ViewCollision::Finish(float result, float distance) const {
  // Never farther than asked, never nearer than the minimum unless the ask itself is nearer.
  return std::min(std::max(result, Value("MinDistance")), distance);
}

float SimpleCollision::Process(const Vector3& cameraTarget, const Vector3& dir, float distance) {
  const float tolerance = Value("RaycastTolerance");
  // The ray reaches past the wanted distance by the tolerance, so a wall just behind the camera
  // counts: with distance 5 and tolerance 0.5, a hit at 5.3 gives 4.8.
  engine::Physics::RaycastAll(cameraTarget, -dir, hits_, tolerance + distance);
  float result = distance, hitDistance = 0;
  if (NearestBlocking(hits_, hitDistance)) result = hitDistance - tolerance;
  return Finish(result, distance);
}

float SphericalCollision::Process(const Vector3& cameraTarget, const Vector3& dir, float distance) {
  const float r = Value("SphereCastRadius");
  const float tolerance = Value("SphereCastTolerance");
  Vector3 start = cameraTarget + dir * r;
  const int n = engine::Physics::OverlapSphereNonAlloc(start, r, overlaps_);
  // Touching a trigger or an ignored object does not count as stuck; only a blocking collider
  // does.
  const bool stuck = std::any_of(overlaps_, overlaps_ + n,
                                 [this](engine::Collider* c) { return Classify(c) == CollisionClass::Collision; });
  if (stuck) {
    // A sphere starting inside a wall would hit nothing useful: fall back to a ray.
    start += dir * r;
    engine::Physics::RaycastAll(start, -dir, hits_, tolerance + (distance - r));
  } else {
    // The sphere starts one radius ahead of the target, so a cast of r + distance ends with its
    // centre at the wanted camera position.
    engine::Physics::SphereCastAll(start, r, -dir, hits_, r + distance);
  }
  float result = distance, hitDistance = 0;
  if (NearestBlocking(hits_, hitDistance)) result = hitDistance - tolerance;
  return Finish(result, distance);
}

VolumetricCollision::VolumetricCollision(Config::Config& config) : ViewCollision(config) { hits_.reserve(40); }

float VolumetricCollision::Process(const Vector3& cameraTarget, const Vector3& dir, float distance) {
  const float tolerance = Value("RaycastTolerance");
  const engine::Vector2 cone = config_.GetVector2("ConeRadius");
  const int segments = std::clamp(static_cast<int>(Value("ConeSegments")), 1, maxRays);
  const Vector3 cameraPoint = cameraTarget - dir * distance;
  // This vector shortens as the view turns toward the vertical, so both rings narrow, and looking
  // straight up or down all rays run along the centre line.
  const Vector3 side = engine::math::Cross(dir, Vector3(0, 1, 0));
  hits_.clear();
  // One ray per segment, from a ring around the target to a wider ring around
  // the camera, so a thin post beside the line of sight still stops the camera.
  for (int i = 0; i < segments; ++i) {
    // Three segments give turns of 0, 120 and 240 degrees.
    const engine::Quaternion turn = engine::math::AngleAxis(static_cast<float>(i) / segments * 360.f, dir);
    const Vector3 origin = cameraTarget + turn * (side * cone.x);
    const Vector3 end = cameraPoint + turn * (side * cone.y);
    const Vector3 along = end - origin;
    const float length = engine::math::Magnitude(along);
    // A ray of no length has no direction, and the division below would yield NaN.
    if (length <= 0) continue;
    const int n = engine::Physics::RaycastNonAlloc(origin, along / length, rayHits_, maxRays, tolerance + length);
    for (int k = 0; k < n; ++k) hits_.push_back(rayHits_[k]);
  }
  float result = distance, hitDistance = 0;
  // The offset is negative and pulls the camera in further: a hit at 4 with tolerance 0.5 gives 3.
  if (NearestBlocking(hits_, hitDistance)) result = hitDistance - tolerance + offset;
  return Finish(result, distance);
}

TargetCollision::TargetCollision(Config::Config& config) : config_(config) { hits_.reserve(10); }

float TargetCollision::CalculateTarget(const Vector3& targetHead, const Vector3& cameraTarget) {
  const Vector3 toTarget = cameraTarget - targetHead;
  const float span = engine::math::Magnitude(toTarget);
  // Target and head in one place: nothing can stand between them.
  if (span < 1e-5f) return 1;
  const float radius = config_.GetFloat("TargetSphereRadius");
  const int n = engine::Physics::RaycastNonAlloc(targetHead, toTarget / span, rayHits_, 10, radius + 1);
  hits_.assign(rayHits_, rayHits_ + n);
  std::sort(hits_.begin(), hits_.end(), RayHitComparer{});
  static const std::string none;
  const std::string* ignore = config_.FindString("IgnoreCollisionTag");
  const std::string* transparent = config_.FindString("TransparentCollisionTag");
  // The hits are sorted, so the first blocking one is the nearest. With radius 0.5 and span 2, a
  // hit at 1 gives 0.25; a wall closer than the radius gives 0, which is the head itself.
  for (const engine::RaycastHit& hit : hits_) {
    if (ViewCollision::GetCollisionClass(hit.collider, ignore ? *ignore : none, transparent ? *transparent : none) ==
        ViewCollision::CollisionClass::Collision)
      return std::clamp((hit.distance - radius) / span, 0.0f, 1.0f);
  }
  return 1;
}

}  // namespace Game::Character::CollisionSystem
