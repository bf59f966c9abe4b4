#include "camera/Modes/VehicleCameraMode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/Collision/CameraCollision.h"
#include "camera/Config/CarConfig.h"
#include "camera/Utils/Math.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "ui/Controls.h"
#include "ui/ThirdPersonInput.h"

namespace Game::Character::Modes {

using engine::Vector2;
using engine::Vector3;
using Input::InputType;
using Utils::Math;

namespace {
constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
// Metres per second to kilometres per hour: the turn thresholds are authored in km/h.
constexpr float KmhPerMs = 3.6f;
}  // namespace

Vector3 VehicleCameraMode::TargetPosition() const {
  engine::Transform* t = TargetTransform();
  return t ? t->position() : cameraTarget;
}

Vector3 VehicleCameraMode::TargetForward() const {
  if (engine::Transform* t = TargetTransform()) return t->forward();
  if (engine::Camera* cam = RigCamera.Get()) return cam->transform()->forward();
  return Vector3(0, 0, 1);
}

Config::Config* VehicleCameraMode::TakeConfig() {
  auto* own = GetComponent<Config::CarConfig>();
  if (own && !own->loaded()) own->LoadDefault();
  return own;
}

void VehicleCameraMode::Init() {
  CameraMode::Init();
  const Vector3 pos = TargetPosition();
  if (LerpFromLastPos) targetPos = pos;
  if (engine::Camera* cam = RigCamera.Get()) {
    if (engine::math::SqrMagnitude(cameraTarget - cam->transform()->position()) > 1e-8f)
      cam->transform()->LookAt(cameraTarget);
  }
  config.Reset(TakeConfig());
  // Every step reads the chase keys; without them the mode stands still rather than fail each frame.
  if (!config)
    engine::log::Error("{} on '{}' has no configuration of its kind on its object; the camera is not placed",
                       ClassLabel(), gameObject()->name);
  lastTargetPos = pos;
  targetVelocity = Vector3(0, 0, 0);
  targetFilter = Input::PositionFilter(10, 1);
  targetFilter.Reset(pos);
  // The filter's mean only follows at its next sample; until then it must not read as the origin.
  targetFilter.value = pos;
  velocityFilter = Input::PositionFilter(10, 1);
  velocityFilter.Reset(Vector3(0, 0, 0));
  resetTimeout = 0;
}

void VehicleCameraMode::OnActivate() {
  CameraMode::OnActivate();
  if (auto* c = config.Get()) c->SetCameraMode(DefaultConfiguration);
  targetVelocity = Vector3(0, 0, 0);
  activateTimeout = 1;
  // The turn behind the travel always starts from its slowest speed.
  if (config) autoRotSpeed = F("AutoTurnMinSpeed");
  autoCameraVelocityTurn = false;
}

void VehicleCameraMode::FixedStepUpdate() {
  if (!config) return;
  targetFilter.AddSample(TargetPosition());
  UpdateCollision();
  UpdateTargetVelocity();
  const float dt = engine::Time::deltaTime();
  const Vector2 dz = config->GetVector2("DeadZone");
  if (engine::math::SqrMagnitude(dz) <= Epsilon) {
    targetPos =
        Math::SmoothDamp(lastTargetPos, TargetPosition(), springVelocity, F("Spring"), engine::math::Infinity, dt);
    lastTargetPos = targetPos;
    return;
  }
  FollowDeadZone(dz, dt);
}

void VehicleCameraMode::FollowDeadZone(const Vector2& dz, float dt) {
  FollowOutsideDeadZone(targetPos, targetFilter.GetValue(), dz, springVelocity, F("Spring"), dt);
}

void VehicleCameraMode::UpdateTargetVelocity() {
  const float dt = engine::Time::deltaTime();
  if (!(dt > 0)) return;
  targetVelocity = (TargetPosition() - lastTargetPos) / dt;
  velocityFilter.AddSample(targetVelocity);
}

void VehicleCameraMode::UpdateCollision() {
  CollisionStep(targetPos + GetOffsetPos(), F("Distance") + rollbackDistance, collisionTargetDist, collisionDistance,
                currCollisionTargetDist, collisionTargetVelocity);
}

void VehicleCameraMode::PostUpdate() {
  if (!config || !RigCamera) return;
  if (auto* hub = InputManager.Get(); hub && hub->GetInput<bool>(InputType::Reset, false)) activateTimeout = 0.1f;
  UpdateFOV();
  RotateCamera();
  UpdateDistance();
  UpdateDir();
}

void VehicleCameraMode::UpdateFOV() { RigCamera->fieldOfView = F("FOV"); }

void VehicleCameraMode::RotateCamera() {
  // The look slot carries the look stick and, while that rests, the desktop's
  // mouse and look keys, so a desktop player turns this camera as he does on foot;
  // a preset that fills no look slot leaves the stick axes themselves.
  Vector2 v(0, 0);
  if (auto* hub = InputManager.Get(); hub && !disableInput) {
    if (hub->GetInput(InputType::Rotate).Valid)
      v = hub->GetInput<Vector2>(InputType::Rotate, v);
    else
      v = Vector2(GlobalComponent::Controls::GetAxis(Input::ThirdPersonInput::HorizontalRName),
                  GlobalComponent::Controls::GetAxis(Input::ThirdPersonInput::VerticalRName));
  }
  if (!Math::IsFinite(Vector3(v.x, v.y, 0))) v = Vector2(0, 0);
  rotationInput = engine::math::SqrMagnitude(v) > Epsilon;
  rotationInputTimeout += engine::Time::deltaTime();
  if (rotationInput) {
    rotationInputTimeout = 0;
    autoRotSpeed = F("AutoTurnMinSpeed");
  }
  Math::ToSpherical(RigCamera->transform()->forward(), rotX, rotY);
  rotY += F("RotationSpeedY") * v.y;
  rotX += F("RotationSpeedX") * v.x;
  const float pitch = -rotY * Math::Rad2Deg;
  if (pitch > F("RotationYMax")) rotY = -F("RotationYMax") * Math::Deg2Rad;
  if (pitch < F("RotationYMin")) rotY = -F("RotationYMin") * Math::Deg2Rad;
}

Vector3 VehicleCameraMode::GetOffsetPos() const {
  engine::Transform* cam = RigCamera ? RigCamera->transform() : nullptr;
  const Vector3 f = Math::VectorXZ(cam ? cam->forward() : Vector3(0, 0, 1));
  return f * -2.0f + Vector3(0, 1, 0) * 2.0f;
}

float VehicleCameraMode::GoalElevation() const { return -F("DefaultYRotation") * Math::Deg2Rad; }

void VehicleCameraMode::UpdateDistance() {
  cameraTarget = engine::math::Lerp(targetPos + GetOffsetPos(), GetTargetHeadPos(), 1 - currCollisionTargetDist);
}

void VehicleCameraMode::UpdateDir() {
  activateTimeout -= engine::Time::deltaTime();
  if (activateTimeout > 0) {
    const Vector3 fwd = TargetForward();
    rotY = GoalElevation();
    rotX = std::atan2(fwd.x, fwd.z);
  }
  UpdateAutoReset();
  PlaceCamera();
}

void VehicleCameraMode::PlaceCamera() {
  Vector3 dir;
  Math::ToCartesian(rotX, rotY, dir);
  const float speed = engine::math::Magnitude(velocityFilter.GetValue());
  rollbackDistance = std::isfinite(speed) ? F("Distance") * engine::math::Clamp01(F("SpeedRollback") * speed) : 0;
  const Vector3 pos = cameraTarget - dir * targetDistance;
  // A broken input (NaN from a degenerate target) must never reach the camera.
  if (Math::IsFinite(dir) && Math::IsFinite(pos) && engine::math::SqrMagnitude(dir) > 0) {
    engine::Transform* cam = RigCamera->transform();
    cam->SetForward(dir);
    cam->SetPosition(pos);
  }
}

void VehicleCameraMode::UpdateAutoReset() {
  if (!config->GetBool("AutoReset")) return;
  const float dt = engine::Time::deltaTime();
  resetTimeout -= dt;
  if (rotationInputTimeout < 0.1f) resetTimeout = F("AutoResetTimeout");
  if (resetTimeout > 0) {
    autoCameraVelocityTurn = false;
    return;
  }
  resetTimeout = 0;

  const float minSpeed = F("AutoTurnMinSpeed");
  const float s = engine::math::Magnitude(targetVelocity) * KmhPerMs;
  const float w = F("WhenRotateSpeed");
  float yaw = rotX;
  if (s > w || (autoCameraVelocityTurn && s > 0.1f * w)) {
    yaw = std::atan2(targetVelocity.x, targetVelocity.z);
    autoCameraVelocityTurn = true;
  } else {
    autoRotSpeed = minSpeed;
  }
  if (s < 0.1f * w) autoCameraVelocityTurn = false;

  Vector3 goal, current;
  Math::ToCartesian(yaw, GoalElevation(), goal);
  Math::ToCartesian(rotX, rotY, current);
  const engine::Quaternion identity(1, 0, 0, 0);
  const engine::Quaternion q = engine::math::FromToRotation(current, goal);
  const float a = engine::math::Angle(identity, q);
  // The turn speeds up by the acceleration factor every frame, up to the maximum,
  // and never slows while it is still turning.
  const float hi = std::max(autoRotSpeed, std::min(autoRotSpeed * F("AutoTurnAcceleration"), F("AutoTurnMaxSpeed")));
  autoRotSpeed = std::clamp(a, autoRotSpeed, hi);
  const engine::Quaternion r = engine::math::RotateTowards(identity, q, autoRotSpeed * dt);
  // The step's angle from the speed, not from the rotation: a frame's turn at the
  // slowest speed is below what a rotation compare can tell from none.
  if (std::min(autoRotSpeed * dt, a) < Epsilon) autoRotSpeed = minSpeed;
  const Vector3 turned = r * current;
  if (Math::IsFinite(turned)) Math::ToSpherical(turned, rotX, rotY);
}

}  // namespace Game::Character::Modes

using Game::Character::Modes::VehicleCameraMode;

ENGINE_REFLECT_AS(VehicleCameraMode, engine::Behaviour, "VehicleCameraMode") {
  t.Field<engine::Ref<engine::SceneObject>>("Target", &VehicleCameraMode::Target);
  t.Field<bool>("ShowTargetDummy", &VehicleCameraMode::ShowTargetDummy);
  t.Field<bool>("EnableLiveGUI", &VehicleCameraMode::EnableLiveGUI);
  t.Field<std::string>("DefaultConfiguration", &VehicleCameraMode::DefaultConfiguration);
  t.Field("LerpFromLastPos", &VehicleCameraMode::LerpFromLastPos);
  t.Field("dbgRing", &VehicleCameraMode::dbgRing);
}
