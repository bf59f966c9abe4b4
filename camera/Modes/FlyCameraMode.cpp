/*
 * Chases a flying target with the inherited vehicle camera, but pitches along the smoothed flight
 * velocity. GameUpdate estimates that velocity each frame from the follow point, the fixed step
 * moves that point, and the inherited PostUpdate turns and places the camera. UpdateDir closes the
 * frame by storing the follow point for the next estimate.
 */
#include "camera/Modes/FlyCameraMode.h"

#include <cmath>
#include <limits>

#include "camera/Config/FlyConfig.h"
#include "camera/Utils/Math.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::Modes {

using engine::Vector2;
using engine::Vector3;
using Utils::Math;

namespace {
constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
}

// The base loads only a configuration not yet loaded; this reloads each time Init asks. Null
// passes through, and the steps then return early.
Config::Config* FlyCameraMode::TakeConfig() {
  auto* own = GetComponent<Config::FlyConfig>();
  if (own) own->LoadDefault();
  return own;
}

float FlyCameraMode::FlightElevation(const Vector3& velocity) {
  if (!Math::IsFinite(velocity)) return 0;
  // The pitch of the look rotation: a still hero has the identity and flies level.
  float pitch = engine::math::EulerAngles(engine::math::LookRotation(velocity)).x;
  // Brings the angle into -180..180 so its sign tells up from down: 330 becomes -30 and returns
  // about +0.52 rad, a climb.
  if (pitch > 180) pitch -= 360;
  return -pitch * Math::Deg2Rad;
}

float FlyCameraMode::GoalElevation() const { return FlightElevation(velocityFilter.GetValue()); }

Vector3 FlyCameraMode::GetOffsetPos() const {
  const Vector3 o = config->IsVector3("TargetOffset") ? config->GetVector3("TargetOffset") : Vector3(0, 0, 0);
  engine::Transform* cam = RigCamera ? RigCamera->transform() : nullptr;
  const Vector3 f = Math::VectorXZ(cam ? cam->forward() : Vector3(0, 0, 1));
  const Vector3 r = Math::VectorXZ(cam ? cam->right() : Vector3(1, 0, 0));
  return f * o.z + r * o.x + Vector3(0, 1, 0) * o.y;
}

void FlyCameraMode::GameUpdate() {
  CameraMode::GameUpdate();
  if (!config) return;
  if (F("Spring") <= 0 && engine::math::SqrMagnitude(config->GetVector2("DeadZone")) <= Epsilon)
    targetPos = TargetPosition();
  // Estimated per frame from the follow point, which already moves every frame.
  const float dt = engine::Time::deltaTime();
  // At zero dt the last velocity stays, which avoids a division by zero.
  if (dt > 0) {
    targetVelocity = (targetPos - lastTargetPos) / dt;
    velocityFilter.AddSample(targetVelocity);
  }
}

// Unlike the base step, this leaves velocity and lastTargetPos alone, since GameUpdate measures
// per frame.
void FlyCameraMode::FixedStepUpdate() {
  if (!config) return;
  targetFilter.AddSample(TargetPosition());
  UpdateCollision();
  const float dt = engine::Time::deltaTime();
  const Vector2 dz = config->GetVector2("DeadZone");
  if (engine::math::SqrMagnitude(dz) <= Epsilon)
    targetPos =
        Math::SmoothDamp(targetPos, targetFilter.GetValue(), springVelocity, F("Spring"), engine::math::Infinity, dt);
  else
    FollowDeadZone(dz, dt);
}

void FlyCameraMode::UpdateDir() {
  VehicleCameraMode::UpdateDir();
  lastTargetPos = targetPos;
}

}  // namespace Game::Character::Modes

using Game::Character::Modes::FlyCameraMode;
using Game::Character::Modes::VehicleCameraMode;

ENGINE_REFLECT_AS(FlyCameraMode, VehicleCameraMode, "FlyCameraMode") {}
