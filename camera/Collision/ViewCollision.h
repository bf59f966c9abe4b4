#pragma once
// The camera's collision algorithms: how far behind the camera target the
// camera may stand along the view direction.
#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "engine/physics/Queries.h"

namespace Game::Character::Config {
class Config;
}

namespace Game::Character::CollisionSystem {

class ViewCollision {
 public:
  enum class CollisionClass { Collision = 0, Trigger = 1, Ignore = 2, IgnoreTransparent = 3 };

  explicit ViewCollision(Config::Config& config) : config_(config) {}
  virtual ~ViewCollision() = default;
  // The distance from cameraTarget back along -dir at which the camera must stop.
  virtual float Process(const engine::Vector3& cameraTarget, const engine::Vector3& dir, float distance) = 0;

  static CollisionClass GetCollisionClass(const engine::Collider* collider, const std::string& ignoreTag,
                                          const std::string& transparentTag);

 protected:
  CollisionClass Classify(const engine::Collider* collider) const;
  // The nearest blocking hit's distance (hits sorted first), reporting see-through ones to the fader.
  bool NearestBlocking(std::vector<engine::RaycastHit>& hits, float& distance) const;
  float Value(const char* key) const;
  float Finish(float result, float distance) const;

  Config::Config& config_;
};

// Orders hits by ascending distance.
struct RayHitComparer {
  bool operator()(const engine::RaycastHit& a, const engine::RaycastHit& b) const { return a.distance < b.distance; }
};

class SimpleCollision final : public ViewCollision {
 public:
  using ViewCollision::ViewCollision;
  float Process(const engine::Vector3& cameraTarget, const engine::Vector3& dir, float distance) override;

 private:
  std::vector<engine::RaycastHit> hits_;
};

class SphericalCollision final : public ViewCollision {
 public:
  using ViewCollision::ViewCollision;
  float Process(const engine::Vector3& cameraTarget, const engine::Vector3& dir, float distance) override;

 private:
  std::vector<engine::RaycastHit> hits_;
  // What the sphere at the target starts in: a few colliders at most, so a
  // fixed buffer the query fills every frame without allocating.
  static constexpr int MaxOverlaps = 32;
  engine::Collider* overlaps_[MaxOverlaps] = {};
};

class VolumetricCollision final : public ViewCollision {
 public:
  static constexpr int maxRays = 10;
  static constexpr float offset = -0.5f;
  explicit VolumetricCollision(Config::Config& config);
  float Process(const engine::Vector3& cameraTarget, const engine::Vector3& dir, float distance) override;

 private:
  engine::RaycastHit rayHits_[10];
  std::vector<engine::RaycastHit> hits_;
};

// How far along the head-to-target line the camera target may stay (0..1).
class TargetCollision {
 public:
  explicit TargetCollision(Config::Config& config);
  float CalculateTarget(const engine::Vector3& targetHead, const engine::Vector3& cameraTarget);

 private:
  Config::Config& config_;
  engine::RaycastHit rayHits_[10];
  std::vector<engine::RaycastHit> hits_;
};

}  // namespace Game::Character::CollisionSystem
