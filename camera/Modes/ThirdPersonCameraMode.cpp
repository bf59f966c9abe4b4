/*
 * Orbits a follow point on the target. FixedStepUpdate filters the target position, runs collision
 * and moves the follow point; PostUpdate then works on the shared angles rotX and rotY, builds the
 * look-at point and writes the camera transform. RotateCamera reads the angles back from the
 * camera's forward, so turns applied straight to the transform carry into the next frame. Without
 * a configuration the steps do nothing.
 */
#include "camera/Modes/ThirdPersonCameraMode.h"

#include <cmath>
#include <limits>

#include "camera/Collision/CameraCollision.h"
#include "camera/Config/ThirdPersonConfig.h"
#include "camera/IAutoAimSource.h"
#include "camera/Utils/Math.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::Modes {

using engine::Vector2;
using engine::Vector3;
using Input::InputType;
using Utils::Math;

namespace {
// The smallest positive float, so comparing against it is in effect a test for zero: a dead zone
// of 0.01 squares to 0.0001 and still counts as set.
constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
// A per-frame movement beyond this is a teleport, not speed.
constexpr float MaxFollowStep = 5;
}  // namespace

// Drives the timers and turn rates only; the follow smoothing in FixedStepUpdate uses deltaTime in
// both classes.
float ThirdPersonCameraMode::FrameTime() const { return engine::Time::unscaledDeltaTime(); }
float ThirdPersonCameraModeBIG::FrameTime() const { return engine::Time::deltaTime(); }

// With no target transform the last look-at point stands in.
Vector3 ThirdPersonCameraMode::TargetPosition() const {
  engine::Transform* t = TargetTransform();
  return t ? t->position() : cameraTarget;
}

Vector3 ThirdPersonCameraMode::TargetForward() const {
  if (engine::Transform* t = TargetTransform()) return t->forward();
  if (engine::Camera* cam = RigCamera.Get()) return cam->transform()->forward();
  return Vector3(0, 0, 1);
}

void ThirdPersonCameraMode::Init() {
  CameraMode::Init();
  // When set, the follow point starts on the target; when clear, it keeps its previous value and
  // has to travel there.
  if (LerpFromLastPos) targetPos = TargetPosition();
  if (engine::Camera* cam = RigCamera.Get()) {
    // Looking at a point that coincides with the camera gives no direction, so anything nearer
    // than 0.0001 units is skipped.
    if (engine::math::SqrMagnitude(cameraTarget - cam->transform()->position()) > 1e-8f)
      cam->transform()->LookAt(cameraTarget);
  }
  if (auto* own = GetComponent<Config::ThirdPersonConfig>()) {
    config.Reset(own);
  } else {
    // Every step reads the on-foot keys; without them the mode stands still rather than fail each frame.
    engine::log::Error("{} on '{}' has no ThirdPersonConfig on its object; the camera is not placed",
                       Type() == Modes::Type::ThirdPersonBig ? "ThirdPersonCameraModeBIG" : "ThirdPersonCameraMode",
                       gameObject()->name);
    config.Reset();
  }
  // Loads only once, so values changed at run time survive another Init.
  if (auto* c = config.Get(); c && !c->loaded()) c->LoadDefault();
  lastTargetPos = TargetPosition();
  targetVelocity = 0;
  targetFilter = Input::PositionFilter(10, 1);
  targetFilter.Reset(TargetPosition());
  // The filter's mean only follows at its next sample; until then it must not read as the origin.
  targetFilter.value = TargetPosition();
  resetTimeout = 0;
}

void ThirdPersonCameraMode::OnActivate() {
  CameraMode::OnActivate();
  if (auto* c = config.Get()) c->SetCameraMode(DefaultConfiguration);
  // For up to one second UpdateDir pins the view behind the target; steering ends this early.
  activateTimeout = 1;
  targetVelocity = 0;
}

void ThirdPersonCameraMode::GameUpdate() {
  CameraMode::GameUpdate();
  if (!config) return;
  // With neither spring nor dead zone the follow point takes the filtered mean each frame. The
  // mean itself gains samples only in FixedStepUpdate.
  if (F("Spring") <= 0 && engine::math::SqrMagnitude(config->GetVector2("DeadZone")) <= Epsilon)
    targetPos = targetFilter.GetValue();
}

void ThirdPersonCameraMode::FixedStepUpdate() {
  if (!config) return;
  targetFilter.AddSample(TargetPosition());
  // Runs before targetPos moves, so collision is tested around the follow point of the previous
  // update.
  UpdateCollision();
  const float dt = engine::Time::deltaTime();
  const Vector2 dz = config->GetVector2("DeadZone");
  if (engine::math::SqrMagnitude(dz) <= Epsilon) {
    targetPos =
        Math::SmoothDamp(targetPos, targetFilter.GetValue(), springVelocity, F("Spring"), engine::math::Infinity, dt);
    return;
  }
  FollowOutsideDeadZone(targetPos, targetFilter.GetValue(), dz, springVelocity, F("Spring"), dt);
}

void ThirdPersonCameraMode::UpdateCollision() {
  CollisionStep(targetPos + GetOffsetPos(), F("Distance"), collisionTargetDist, collisionDistance,
                currCollisionTargetDist, collisionTargetVelocity);
}

// The order matters: the angles are read and adjusted first, UpdateDistance sets the look-at
// point, UpdateDir places the camera from both, and auto-aim turns the placed camera last. With
// input disabled the camera is not placed at all.
void ThirdPersonCameraMode::PostUpdate() {
  auto* hub = InputManager.Get();
  if (disableInput || !hub || !config || !RigCamera) return;
  if (hub->GetInput<bool>(InputType::Reset, false)) activateTimeout = 0.1f;
  UpdateFOV();
  // Without a valid Rotate slot the angles and the time since the last look input keep their
  // earlier values.
  if (hub->GetInput(InputType::Rotate).Valid) RotateCamera(hub->GetInput<Vector2>(InputType::Rotate, Vector2(0, 0)));
  UpdateFollow();
  UpdateDistance();
  UpdateYRotation();
  UpdateDir();
  UpdateAutoAim();
}

void ThirdPersonCameraMode::UpdateFOV() { RigCamera->fieldOfView = F("FOV"); }

void ThirdPersonCameraMode::RotateCamera(const Vector2& v) {
  rotationInput = engine::math::SqrMagnitude(v) > Epsilon;
  // Time since the last look input. UpdateFollow and UpdateYRotation clamp it to 0..1 as a
  // strength, so their turns fade in over a second: half strength after 0.5 s.
  rotationInputTimeout += FrameTime();
  if (rotationInput) {
    rotationInputTimeout = 0;
    hasRotated = true;
  }
  Math::ToSpherical(RigCamera->transform()->forward(), rotX, rotY);
  rotY += F("RotationSpeedY") * v.y;
  rotX += F("RotationSpeedX") * v.x;
  // The limits are degrees with down positive, while rotY is radians with up positive, hence the
  // sign change. With a maximum of 60, a rotY of -1.2 is a pitch of about 68.8 and is set back to
  // about -1.05.
  const float pitch = -rotY * Math::Rad2Deg;
  if (pitch > F("RotationYMax")) rotY = -F("RotationYMax") * Math::Deg2Rad;
  if (pitch < F("RotationYMin")) rotY = -F("RotationYMin") * Math::Deg2Rad;
}

void ThirdPersonCameraMode::UpdateFollow() {
  const float dt = FrameTime();
  // Height is left out, so jumping or falling does not count as speed. The speed is computed
  // before the early return below because UpdateYRotation needs it too.
  const float m =
      std::clamp(engine::math::Magnitude(Vector3(targetPos.x - lastTargetPos.x, 0, targetPos.z - lastTargetPos.z)),
                 0.0f, MaxFollowStep);
  targetVelocity = dt > Epsilon ? m / dt : 0;
  auto* hub = InputManager.Get();
  if (!hub->GetInput(InputType::Move).Valid || HoldingView()) return;
  Vector2 u = hub->GetInput<Vector2>(InputType::Move, Vector2(0, 0));
  const float len = engine::math::Magnitude(u);
  u = len < 0.00001f ? Vector2(0, 0) : u / len;
  // The sine is the sideways share of the movement: 0 straight ahead, 1 fully to the right, -1 to
  // the left. At speed 5, coefficient 1, full strength and dt 0.02, moving right adds 0.02 rad
  // this frame.
  rotX += engine::math::Clamp01(rotationInputTimeout) * targetVelocity * F("FollowCoef") *
          std::sin(std::atan2(u.x, u.y)) * dt * 0.2f;
}

// The offset's x is sideways, y up and z forward, relative to the camera's heading as last placed.
// World axes stand in when there is no camera, which FixedStepUpdate does not check for.
Vector3 ThirdPersonCameraMode::GetOffsetPos() const {
  const Vector3 o = config->IsVector3("TargetOffset") ? config->GetVector3("TargetOffset") : Vector3(0, 0, 0);
  engine::Transform* cam = RigCamera ? RigCamera->transform() : nullptr;
  const Vector3 f = Math::VectorXZ(cam ? cam->forward() : Vector3(0, 0, 1));
  const Vector3 r = Math::VectorXZ(cam ? cam->right() : Vector3(1, 0, 0));
  return f * o.z + r * o.x + Vector3(0, 1, 0) * o.y;
}

void ThirdPersonCameraMode::UpdateDistance() {
  // An unobstructed view (1) looks at the offset point; at 0.25 the look-at point lies three
  // quarters of the way to the head.
  cameraTarget = engine::math::Lerp(targetPos + GetOffsetPos(), GetTargetHeadPos(), 1 - currCollisionTargetDist);
}

void ThirdPersonCameraMode::UpdateYRotation() {
  if (rotationInput || targetVelocity <= 0.1f || HoldingView()) return;
  // The share of the remaining pitch covered this frame: speed 5, AutoYRotation 1 and dt 0.02 give
  // 0.1, a tenth. The clamp prevents overshoot.
  const float k = engine::math::Clamp01(rotationInputTimeout) *
                  engine::math::Clamp01(targetVelocity * F("AutoYRotation") * FrameTime());
  float pitch = -rotY * Math::Rad2Deg;
  pitch = engine::math::Lerp(pitch, F("DefaultYRotation"), k);
  rotY = -pitch * Math::Deg2Rad;
}

void ThirdPersonCameraMode::UpdateDir() {
  activateTimeout -= FrameTime();
  // The hero steers relative to the camera. A camera still swinging onto his back
  // while he turns would turn his goal with him, and he would shake or spin on the
  // spot; so once the player steers him, the camera stays where it is.
  if (activateTimeout > 0 && Steering()) activateTimeout = 0;
  // Overwrites both angles, so look input has no effect while the timer runs.
  if (activateTimeout > 0) {
    const Vector3 fwd = TargetForward();
    rotY = -F("DefaultYRotation") * Math::Deg2Rad;
    rotX = std::atan2(fwd.x, fwd.z);
  }
  Vector3 dir;
  Math::ToCartesian(rotX, rotY, dir);
  // Must come before the position is computed: it turns dir, and the camera has to sit behind the
  // target along the turned direction.
  UpdateAutoReset(dir);
  const Vector3 pos = cameraTarget - dir * targetDistance;
  // A broken input (NaN from a degenerate target) must never reach the camera.
  if (Math::IsFinite(dir) && Math::IsFinite(pos) && engine::math::SqrMagnitude(dir) > 0) {
    engine::Transform* cam = RigCamera->transform();
    cam->SetForward(dir);
    cam->SetPosition(pos);
  }
  // Stored even when the camera was not written, so UpdateFollow next measures from this frame's
  // follow point.
  lastTargetPos = targetPos;
}

bool ThirdPersonCameraMode::Steering() const {
  auto* hub = InputManager.Get();
  if (!hub || !hub->GetInput(InputType::Move).Valid) return false;
  // Input shorter than 0.01 counts as rest, so a slight stick drift does not cancel the pinning.
  return engine::math::SqrMagnitude(hub->GetInput<Vector2>(InputType::Move, Vector2(0, 0))) > 1e-4f;
}

bool ThirdPersonCameraMode::HoldingView() const {
  return HoldViewUnderLockedMouse && engine::Input::cursorLockState() == engine::CursorLockMode::Locked;
}

void ThirdPersonCameraMode::UpdateAutoReset(Vector3& dir) {
  if (!AutoReset || HoldingView()) return;
  const float dt = FrameTime();
  resetTimeout -= dt;
  // Restarts the wait while the last look input is under 0.1 s old; with a timeout of 1 the swing
  // begins about 1.1 s after it.
  if (rotationInputTimeout < 0.1f) resetTimeout = AutoResetTimeout;
  if (resetTimeout >= 0 || !hasRotated) return;
  const Vector3 fwd = TargetForward();
  const float yaw = std::atan2(fwd.x, fwd.z);
  const float pitch0 = -F("DefaultYRotation") * Math::Deg2Rad;
  // Compared the short way round, so a hero facing -z does not keep the swing going forever.
  float yawError = yaw - rotX;
  Math::ToPIRange(yawError);
  // Within 0.1 rad (about 6 degrees) on both axes the swing is done, and it stays off until the
  // player turns the view again.
  if (std::fabs(yawError) < 0.1f && std::fabs(pitch0 - rotY) < 0.1f) hasRotated = false;
  Vector3 goal;
  Math::ToCartesian(yaw, pitch0, goal);
  const engine::Quaternion q = engine::math::FromToRotation(dir, goal);
  // Applies only a share of the remaining rotation, so the swing slows as it nears the goal: dt
  // 0.016 at speed 1 covers 16 percent.
  dir = engine::math::Slerp(engine::Quaternion(1, 0, 0, 0), q, engine::math::Clamp01(dt * AutoResetSpeed * 10)) * dir;
}

void ThirdPersonCameraMode::UpdateAutoAim() {
  IAutoAimSource* aim = IAutoAimSource::Current();
  if (!aim || !aim->UseAutoAim()) return;
  engine::SceneObject* target = aim->AutoAimTarget();
  if (target && !target->activeInHierarchy()) return;
  auto* hub = InputManager.Get();
  const bool aiming = hub->GetInput(InputType::Aim).Valid && hub->GetInput<bool>(InputType::Aim, false);
  // After a completed turn the player has free aim until he releases the button or the target is
  // gone, which rearms the next turn.
  if (currentAutoAimPerformed) {
    if (!aiming || !target) {
      currentAutoAimPerformed = false;
      currentAutoAimDuration = 0;
    }
    return;
  }
  if (!aiming || !target) return;
  const float dt = FrameTime();
  engine::Transform* cam = RigCamera->transform();
  const Vector3 aimPoint = target->transform()->position() + aim->TargetLocalOffset();
  const Vector3 want = aimPoint - cam->position();
  // The vector to the target is not normalised, so a more distant target pulls the view round
  // faster. Only the direction changes; the position from UpdateDir stays.
  const Vector3 fwd = engine::math::Lerp(cam->forward(), want, AutoAimSensitivity * dt);
  if (Math::IsFinite(fwd) && engine::math::SqrMagnitude(fwd) > 1e-10f) cam->SetForward(fwd);
  currentAutoAimDuration += dt;
  if (currentAutoAimDuration >= AutoAimDuration) currentAutoAimPerformed = true;
}

}  // namespace Game::Character::Modes

using Game::Character::Modes::ThirdPersonCameraMode;
using Game::Character::Modes::ThirdPersonCameraModeBIG;

// The parent named here is engine::Behaviour, so fields inherited from CameraMode, such as Target,
// are listed as well. Runtime state like angles and timers is not registered.
ENGINE_REFLECT_AS(ThirdPersonCameraMode, engine::Behaviour, "ThirdPersonCameraMode") {
  t.Field<engine::Ref<engine::SceneObject>>("Target", &ThirdPersonCameraMode::Target);
  t.Field<bool>("ShowTargetDummy", &ThirdPersonCameraMode::ShowTargetDummy);
  t.Field<bool>("EnableLiveGUI", &ThirdPersonCameraMode::EnableLiveGUI);
  t.Field<std::string>("DefaultConfiguration", &ThirdPersonCameraMode::DefaultConfiguration);
  t.Field("AutoResetTimeout", &ThirdPersonCameraMode::AutoResetTimeout);
  t.Field("AutoResetSpeed", &ThirdPersonCameraMode::AutoResetSpeed);
  t.Field("AutoReset", &ThirdPersonCameraMode::AutoReset);
  t.Field("LerpFromLastPos", &ThirdPersonCameraMode::LerpFromLastPos);
  t.Field("dbgRing", &ThirdPersonCameraMode::dbgRing);
  t.Field("AutoAimSensitivity", &ThirdPersonCameraMode::AutoAimSensitivity);
  t.Field("AutoAimDuration", &ThirdPersonCameraMode::AutoAimDuration);
  t.Field("HoldViewUnderLockedMouse", &ThirdPersonCameraMode::HoldViewUnderLockedMouse);
}
ENGINE_REFLECT_AS(ThirdPersonCameraModeBIG, ThirdPersonCameraMode, "ThirdPersonCameraModeBIG") {}
