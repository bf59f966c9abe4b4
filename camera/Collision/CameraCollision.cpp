/*
 * Works out how much room the camera has behind the hero and sets the near clip plane to suit.
 * ProcessCollision first asks TargetCollision how far from the head the camera target may stay,
 * then runs the configured view algorithm from that corrected point. The helpers hold references
 * to one shared CollisionConfig, so EnsureSetUp has to run before they are used.
 */
#include "camera/Collision/CameraCollision.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/Collision/CollisionMarkers.h"
#include "camera/Utils/Math.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

namespace Game::Character::CollisionSystem {

using engine::Vector3;

namespace {
engine::Ref<CameraCollision> instance;
}

CameraCollision* CameraCollision::Instance() { return instance.Get(); }
void CameraCollision::SetInstance(CameraCollision* c) { instance.Reset(c); }

void CameraCollision::Awake() {
  instance.Reset(this);
  Enabled = true;
  EnsureSetUp();
}

// Can be called from several entry points, as parts already built are kept. The config comes first
// because the four helpers bind a reference to it, and loaded() prevents a second load of a table
// that the component has already read.
void CameraCollision::EnsureSetUp() {
  if (!config_) {
    auto* c = GetComponent<Config::CollisionConfig>();
    if (!c) c = gameObject()->AddComponent<Config::CollisionConfig>();
    if (!c->loaded()) c->LoadDefault();
    config_.Reset(c);
  }
  if (!targetCollision_) {
    targetCollision_ = std::make_unique<TargetCollision>(*config_);
    simpleCollision_ = std::make_unique<SimpleCollision>(*config_);
    sphericalCollision_ = std::make_unique<SphericalCollision>(*config_);
    volumetricCollision_ = std::make_unique<VolumetricCollision>(*config_);
  }
}

void CameraCollision::OnEnable() {
  EnsureSetUp();
  // The flag is raised only once a camera was found, so an enable that comes too early is made up
  // for by a later one.
  if (nearPlaneSet_) return;
  standartNeapClipPlane_ = config_->GetFloat("NearClipPlane");
  if (engine::Camera* cam = RigCamera()) {
    cam->nearClipPlane = standartNeapClipPlane_;
    cameraNearClipPlanes_ = standartNeapClipPlane_;
    nearPlaneSet_ = true;
  }
}

void CameraCollision::OnDestroy() {
  // A newer instance may have registered itself since, so only the one still registered clears the
  // slot.
  if (instance.Get() == this) instance.Reset();
}

engine::Camera* CameraCollision::RigCamera() const {
  if (engine::Camera* cam = rigCamera_.Get()) return cam;
  if (CameraManager* m = CameraManager::Instance()) {
    // The cast lets this const getter cache the manager's camera. While the manager has none, the
    // cached reference stays empty and the next call looks again.
    const_cast<engine::Ref<engine::Camera>&>(rigCamera_) = m->RigCamera;
    return m->RigCamera.Get();
  }
  return nullptr;
}

void CameraCollision::ProcessCollision(const Vector3& cameraTarget, const Vector3& targetHead, const Vector3& dir,
                                       float distance, float& collisionTarget, float& collisionDistance) {
  EnsureSetUp();
  // These values stand when collision is disabled: the target is not moved and the camera gets the
  // full distance.
  collisionTarget = 1;
  collisionDistance = distance;
  if (Enabled) {
    collisionTarget = targetCollision_->CalculateTarget(targetHead, cameraTarget);
    const std::string* name = config_->FindSelection("CollisionAlgorithm");
    ViewCollision* algorithm = name ? GetCollisionAlgorithm(*name) : nullptr;
    if (!algorithm) {
      const std::string shown = name ? *name : "(none)";
      // Remembering the last reported name keeps a bad setting from being logged on each call.
      if (warnedAlgorithm_ != shown) {
        engine::log::Warning("CameraCollision: unknown collision algorithm '{}'; \"Simple\" is used", shown);
        warnedAlgorithm_ = shown;
      }
      algorithm = simpleCollision_.get();
    }
    // With the target 2 units from the head, a share of 0.25 starts the search 0.5 units from the
    // head.
    const Vector3 from = targetHead + (cameraTarget - targetHead) * collisionTarget;
    collisionDistance = algorithm->Process(from, dir, distance);
  }
  // The modes write these into the camera pose; a NaN here would stick there.
  if (!std::isfinite(collisionTarget)) collisionTarget = 1;
  if (!std::isfinite(collisionDistance)) collisionDistance = std::isfinite(distance) ? distance : 0;
  ControllCameraNearClipPlanes(collisionDistance);
}

ViewCollision::CollisionClass CameraCollision::GetCollisionClass(const engine::Collider* collider) const {
  static const std::string none;
  const std::string* ignore = config_ ? config_->FindString("IgnoreCollisionTag") : nullptr;
  const std::string* transparent = config_ ? config_->FindString("TransparentCollisionTag") : nullptr;
  return ViewCollision::GetCollisionClass(collider, ignore ? *ignore : none, transparent ? *transparent : none);
}

// These getters read the blended table, so their values can glide while the config changes modes.
// GetFloat throws if the parameter is absent.
float CameraCollision::GetRaycastTolerance() const { return config_->GetFloat("RaycastTolerance"); }
float CameraCollision::GetClipSpeed() const { return config_->GetFloat("ClipSpeed"); }
float CameraCollision::GetTargetClipSpeed() const { return config_->GetFloat("TargetClipSpeed"); }
float CameraCollision::GetReturnSpeed() const { return config_->GetFloat("ReturnSpeed"); }
float CameraCollision::GetReturnTargetSpeed() const { return config_->GetFloat("ReturnTargetSpeed"); }
float CameraCollision::GetHeadOffset() const { return config_->GetFloat("HeadOffset"); }

void CameraCollision::SetCollisionConfig(const std::string& modeName) {
  EnsureSetUp();
  config_->SetCameraMode(modeName);
}

void CameraCollision::ControllCameraNearClipPlanes(float collisionDistance) {
  // The comparison is strict: a distance of 1.5 selects the low-distance plane, exactly 2 the
  // configured one. The remembered value changes only together with a real camera, so a call
  // without one is made good by the next.
  const float wanted =
      collisionDistance < DistanceToSwitchNearClipPlanes ? LowDistanceNearClipPlanes : standartNeapClipPlane_;
  if (wanted == cameraNearClipPlanes_) return;
  if (engine::Camera* cam = RigCamera()) {
    cam->nearClipPlane = wanted;
    cameraNearClipPlanes_ = wanted;
  }
}

ViewCollision* CameraCollision::GetCollisionAlgorithm(const std::string& name) {
  EnsureSetUp();
  // These names must match the options of "CollisionAlgorithm" in CollisionConfig, case included.
  if (name == "Simple") return simpleCollision_.get();
  if (name == "Spherical") return sphericalCollision_.get();
  if (name == "Volumetric") return volumetricCollision_.get();
  return nullptr;
}

bool IgnoreCollision::IsWorkingForCurrentCamera() const {
  if (NeededCameraMods.empty()) return true;
  CameraManager* m = CameraManager::Instance();
  CameraMode* mode = m ? m->GetCurrentCameraMode() : nullptr;
  // With no active mode a restricted marker does not apply, and the collider goes on to the tag
  // checks.
  if (!mode) return false;
  return std::find(NeededCameraMods.begin(), NeededCameraMods.end(), mode->Type()) != NeededCameraMods.end();
}

}  // namespace Game::Character::CollisionSystem

using Game::Character::CollisionSystem::CameraCollision;
using Game::Character::CollisionSystem::IgnoreCollision;
using Game::Character::CollisionSystem::TransparentCollision;

ENGINE_REFLECT_AS(CameraCollision, engine::Behaviour, "CameraCollision") {
  t.Field("Enabled", &CameraCollision::Enabled);
}
ENGINE_REFLECT_AS(IgnoreCollision, engine::Behaviour, "IgnoreCollision") {
  t.Field("NeededCameraMods", &IgnoreCollision::NeededCameraMods);
}
ENGINE_REFLECT_AS(TransparentCollision, engine::Behaviour, "TransparentCollision") {}
