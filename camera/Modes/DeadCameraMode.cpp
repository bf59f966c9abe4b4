/*
 * Drives three camera modes. DeadCameraMode circles a body: PostUpdate sets the field of view,
 * advances the orbit angles, adjusts the distance for collisions and only then places the camera
 * from those values. ShopCameraMode keeps a helper object beside the target and moves the camera
 * toward its pose in GameUpdate. EmptyCameraMode turns the camera to its target in Init.
 */
#include "camera/Modes/DeadCameraMode.h"

#include "camera/Collision/CameraCollision.h"
#include "camera/Config/DeadConfig.h"
#include "camera/Utils/Math.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

using engine::Vector3;
using Game::Character::Utils::Math;

namespace Game::Character::Modes {

namespace {
void LookAtTarget(CameraMode& mode) {
  engine::Camera* cam = mode.RigCamera.Get();
  if (!cam) return;
  engine::Transform* t = cam->transform();
  // There is no direction to look in when the two points coincide, so distances up to 0.0001 units
  // (1e-8 squared) are skipped.
  if (engine::math::SqrMagnitude(mode.cameraTarget - t->position()) > 1e-8f) t->LookAt(mode.cameraTarget);
}
}  // namespace

void DeadCameraMode::Init() {
  CameraMode::Init();
  LookAtTarget(*this);
  // Without the component config is left as it was; PostUpdate does nothing while it is null.
  if (auto* c = GetComponent<Config::DeadConfig>()) config.Reset(c);
}

void DeadCameraMode::OnActivate() {
  CameraMode::OnActivate();
  // The orbit starts at the distance the camera has from the body it was
  // switched to (the caller sets the body as target before switching).
  if (engine::Transform* t = TargetTransform())
    cameraTarget = t->position() + (config ? GetOffsetPos() : Vector3(0, 0, 0));
  if (engine::Camera* cam = RigCamera.Get())
    targetDistance = engine::math::Distance(cam->transform()->position(), cameraTarget);
}

// The check below also covers the helpers, which use config and RigCamera without testing them.
// With Collision off, targetDistance is not changed here and stays as OnActivate measured it.
void DeadCameraMode::PostUpdate() {
  // A body taken away (its ragdoll back in the pool): hold still rather than
  // circle a point nobody is at.
  if (!config || !RigCamera || !TargetTransform()) return;
  UpdateFOV();
  RotateCamera();
  if (config->GetBool("Collision")) UpdateCollision();
  UpdateDir();
}

void DeadCameraMode::UpdateFOV() { RigCamera->fieldOfView = config->GetFloat("FOV"); }

void DeadCameraMode::RotateCamera() {
  // The heading is read back from the camera each frame, so the orbit goes on from wherever it
  // points, while rotY is replaced by the configured angle. A RotationSpeed of 0.5 and a frame of
  // 0.02 seconds add 0.01 to rotX.
  Math::ToSpherical(RigCamera->transform()->forward(), rotX, rotY);
  angle = config->GetFloat("RotationSpeed") * engine::Time::deltaTime();
  rotX += angle;
  rotY = -config->GetFloat("Angle") * Math::Deg2Rad;
}

// x and z follow the camera's axes and y is world up, so the offset turns with the orbit. Without
// a camera the world axes stand in.
Vector3 DeadCameraMode::GetOffsetPos() const {
  const Vector3 o = config->GetVector3("TargetOffset");
  engine::Transform* cam = RigCamera ? RigCamera->transform() : nullptr;
  const Vector3 f = Math::VectorXZ(cam ? cam->forward() : Vector3(0, 0, 1));
  const Vector3 r = Math::VectorXZ(cam ? cam->right() : Vector3(1, 0, 0));
  return f * o.z + r * o.x + Vector3(0, 1, 0) * o.y;
}

void DeadCameraMode::UpdateCollision() {
  auto* c = collision.Get();
  if (!c) return;
  float targetShare = 1, distance = config->GetFloat("Distance");
  c->ProcessCollision(cameraTarget, GetTargetHeadPos(), RigCamera->transform()->forward(), distance, targetShare,
                      distance);
  // The return speed applies when moving out, the clip speed when moving in. The speed is a share
  // of the gap: going from 2 toward 4 at 0.1 gives 2.2.
  const float speed = targetDistance <= distance ? c->GetReturnSpeed() : c->GetClipSpeed();
  targetDistance += (distance - targetDistance) * speed;
}

void DeadCameraMode::UpdateDir() {
  Vector3 forward;
  Math::ToCartesian(rotX, rotY, forward);
  if (engine::Transform* t = TargetTransform()) cameraTarget = t->position() + GetOffsetPos();
  const Vector3 pos = cameraTarget - forward * targetDistance;
  // A non-finite pose must not reach the transform, since RotateCamera would read it back on the
  // next frame.
  if (!Math::IsFinite(forward) || !Math::IsFinite(pos)) return;
  engine::Transform* cam = RigCamera->transform();
  cam->SetForward(forward);
  cam->SetPosition(pos);
}

void ShopCameraMode::Init() {
  CameraMode::Init();
  PositionFinderInit();
}

void ShopCameraMode::SetCameraTarget(engine::Transform* target) {
  // The base call comes first because PositionFinderInit works from the target it sets.
  CameraMode::SetCameraTarget(target);
  PositionFinderInit();
}

void ShopCameraMode::PositionFinderInit() {
  engine::Transform* target = TargetTransform();
  if (!target) return;
  engine::SceneObject* finder = positionFinder.Get();
  // The helper is made once and reused for later targets.
  if (!finder) {
    finder = engine::World::Get().CreateObject("Position Finder");
    positionFinder.Reset(finder);
  }
  engine::Transform* f = finder->transform();
  // Beside the item, two units to its local left at its height and depth.
  // Without a parent the local values are taken as world values.
  f->SetParent(target->parent(), false);
  f->SetLocalRotation(target->localRotation());
  f->SetLocalPosition(Vector3(-2, target->localPosition().y, target->localPosition().z));
  // Comes last because it aims from the position just set.
  f->LookAt(target->position());
}

void ShopCameraMode::GameUpdate() {
  engine::SceneObject* finder = positionFinder.Get();
  engine::Camera* cam = RigCamera.Get();
  if (!finder || !cam) return;
  engine::Transform* c = cam->transform();
  engine::Transform* f = finder->transform();
  // CameraSpeed is the share of the remaining gap closed per call: at 0.1 a gap of 10 becomes 9,
  // then 8.1.
  c->SetPosition(engine::math::Lerp(c->position(), f->position(), CameraSpeed));
  c->SetRotation(engine::math::Slerp(c->rotation(), f->rotation(), CameraSpeed));
}

void EmptyCameraMode::Init() {
  CameraMode::Init();
  LookAtTarget(*this);
  if (auto* c = GetComponent<Config::EmptyConfig>()) config.Reset(c);
}

}  // namespace Game::Character::Modes

using Game::Character::Modes::DeadCameraMode;
using Game::Character::Modes::EmptyCameraMode;
using Game::Character::Modes::ShopCameraMode;

ENGINE_REFLECT_AS(DeadCameraMode, engine::Behaviour, "DeadCameraMode") {
  t.Field<engine::Ref<engine::SceneObject>>("Target", &DeadCameraMode::Target);
  t.Field<std::string>("DefaultConfiguration", &DeadCameraMode::DefaultConfiguration);
  t.Field("rotX", &DeadCameraMode::rotX);
  t.Field("rotY", &DeadCameraMode::rotY);
}
ENGINE_REFLECT_AS(ShopCameraMode, engine::Behaviour, "ShopCameraMode") {
  t.Field<engine::Ref<engine::SceneObject>>("Target", &ShopCameraMode::Target);
  t.Field("CameraSpeed", &ShopCameraMode::CameraSpeed);
}
ENGINE_REFLECT_AS(EmptyCameraMode, engine::Behaviour, "EmptyCameraMode") {
  t.Field<engine::Ref<engine::SceneObject>>("Target", &EmptyCameraMode::Target);
  t.Field<std::string>("DefaultConfiguration", &EmptyCameraMode::DefaultConfiguration);
}
