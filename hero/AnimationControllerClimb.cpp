// The locomotion controller's ways over and up obstacles: the vault onto a low
// or medium obstacle, and the wall climb with its slide over the top edge and
// its jump off the wall.
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "combat/WeaponController.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "hero/AnimationController.h"
#include "hero/ClimbingSensors.h"
#include "hero/Human.h"
#include "hero/Tweener.h"

using engine::Vector3;
namespace math = engine::math;

namespace {
const Vector3 Up(0, 1, 0);
// How far ahead and how high an obstacle is looked for.
constexpr float VaultReach = 3.0f;
constexpr float VaultTurnTime = 0.3f;
constexpr float VaultTopLift = 0.1f;
constexpr float ClimbOverTopTime = 0.2f;
// About 0.67 units beyond the top point, measured along the hero's own forward axis.
constexpr float ClimbOverTopReach = 1.0f / 1.5f;
// A contact normal turned this far from the sum so far means the hero is rounding a corner.
constexpr float SameWallDot = 0.8f;

// The exact comparison is intended: wallNormal is set to precisely zero to mean that no usable
// contact is known.
bool IsZero(const Vector3& v) { return math::SqrMagnitude(v) == 0; }
}  // namespace

// ---------------------------------------------------------------- vault

bool AnimationController::CanClimb() const {
  if (!input.jump || ropeIsActive || !animOnGround) return false;
  // This list names the states that forbid climbing, so a state added to the enum later is allowed
  // by default. VaultCheck works the other way round and names the few states it accepts.
  switch (animState) {
    case AnimState::Crouch:
    case AnimState::Death:
    case AnimState::Obstacle:
    case AnimState::Jump:
    case AnimState::WallClimb:
    case AnimState::Fly:
    case AnimState::FlyAim:
      return false;
    default:
      return true;
  }
}

// Starts a vault but does not move the hero. It sets the state and the trigger for UpdateAnimator;
// VaultMotion stays idle until ClimbStart raises startClimbEvent, and ClimbEnd closes the
// sequence.
void AnimationController::VaultCheck() {
  if (!input.jump || ropeIsActive || !animOnGround) return;
  if (animState != AnimState::Move && animState != AnimState::MoveAim && animState != AnimState::GetInOutVehicle)
    return;
  obstacle = ObstacleHelper::FindObstacle(transform()->position(), transform()->forward(), VaultReach,
                                          MaxmaxHeightObstacle, obstaclesLayerMask);
  if (obstacle.Type != ObstacleType::ObstacleLow && obstacle.Type != ObstacleType::ObstacleMedium) return;
  // An earlier vault that was cut short may have left this set, and VaultMotion would then move
  // the hero before the new clip reaches its start.
  startClimbEvent = false;
  animState = AnimState::Obstacle;
  climbTrigger = true;
  if (obstacle.Type == ObstacleType::ObstacleLow) {
    climbTriggerHash = hash.ClimbLow;
    climbVelocity = advancedSettings.climbVelocityLow;
  } else {
    climbTriggerHash = hash.ClimbMedium;
    climbVelocity = advancedSettings.climbVelocityMedium;
  }
  // The normal points out of the wall, so its opposite faces it; dropping y keeps the hero
  // upright. A normal of (0, 0, -1) gives the facing (0, 0, 1), a yaw of 0. A vertical normal
  // leaves no direction, and the hero keeps his facing.
  const Vector3 face(-obstacle.WallNormal.x, 0, -obstacle.WallNormal.z);
  if (math::SqrMagnitude(face) > 1e-8f) {
    const float yaw = math::EulerAngles(math::LookRotation(math::Normalize(face), Up)).y;
    Tweener::Instance()->RotateTo(transform(), math::Euler(0, yaw, 0), VaultTurnTime);
  }
}

void AnimationController::VaultMotion() {
  if (!startClimbEvent) return;
  const Vector3 target = obstacle.WallPoint + Up * VaultTopLift;
  // The last argument is a smoothing time, so a larger climbVelocity makes a slower vault: a frame
  // of 0.02 with a value of 5 gives 0.1 seconds. obstacleVelocity carries the motion from step to
  // step.
  const Vector3 p = math::SmoothDamp(rbody->position(), target, obstacleVelocity, FrameTime() * climbVelocity);
  // Speed left from the run would push the body off this path. Body and transform both get the new
  // position, so they agree within the step.
  rbody->SetVelocity(Vector3(0));
  rbody->SetPosition(p);
  transform()->SetPosition(p);
}

// Gravity and the collider are off during the vault, so that the body can pass over the edge.
// ClimbEnd must follow, since it is what switches both on again.
void AnimationController::ClimbStart() {
  startClimbEvent = true;
  obstacleVelocity = Vector3(0);
  if (rbody) rbody->useGravity = false;
  if (coll) coll->SetEnabled(false);
}

void AnimationController::ClimbEnd() {
  startClimbEvent = false;
  animState = defAnimState;
  if (rbody) rbody->useGravity = true;
  if (coll) coll->SetEnabled(true);
}

// ---------------------------------------------------------------- wall climb

void AnimationController::SetHasWall(bool on) {
  // Leaving early when nothing changed means the camera configuration is switched on a change and
  // not in each step.
  if (on == hasWall) return;
  hasWall = on;
  if (auto* cameras = Game::Character::CameraManager::Instance())
    if (CameraMode* mode = cameras->GetCurrentCameraMode()) mode->SetCameraConfigMode(on ? "WallClimb" : "Default");
}

bool AnimationController::IsClimbAngle(const Vector3& normal) const {
  // For a unit normal the product is 0 at an upright wall and 1 at a floor; the absolute value
  // treats overhangs alike. With a limit of 0.3, a normal 80 degrees from up (0.17) passes and one
  // at 60 degrees (0.5) does not.
  return std::abs(math::Dot(Up, normal)) < climbDotParameter;
}

// The sensors are read first, so the decision to jump off, let go or hold on uses this step's
// wall.
void AnimationController::WallClimbCheck() {
  if (animOnGround)
    SetHasWall(false);
  else
    WallSensorStep();
  if (animState != AnimState::WallClimb) return;
  // A jump needs a direction from OnCollisionStay. Until the first usable contact wallNormal is
  // zero, and the jump button does not end the climb.
  if (input.jump && !IsZero(wallNormal)) {
    JumpOffTheWall();
    return;
  }
  if (animOnGround || !hasWall) animState = AnimState::Move;
}

void AnimationController::WallSensorStep() {
  bool wall = false;
  shouldClimbToTop = false;
  if (ClimbingSensors* sensors = climbingSensors.Get()) sensors->CheckWall(wall, shouldClimbToTop);
  SetHasWall(wall);
  const bool rising = rbody->velocity().y > 0;
  if (input.jump && hasWall && rising) {
    // Hands on the wall: whatever was in them is put away.
    if (Human* h = human.Get())
      if (::WeaponController* weapons = h->GetWeaponController()) weapons->ActivateFists();
  } else if (animState == AnimState::WallClimb && shouldClimbToTop && !tweening) {
    const ClimbingSensors* sensors = climbingSensors.Get();
    const engine::SceneObject* top = sensors ? sensors->TopPoint.Get() : nullptr;
    if (!top) return;
    // Set before the slide starts and cleared by its callback. Meanwhile neither a second slide
    // nor a new grip on the wall can begin.
    tweening = true;
    // The extra reach is added in local space and turned back into world space, so the slide ends
    // past the edge in the hero's facing: a local z of 0.5 becomes about 1.17.
    const Vector3 local = transform()->InverseTransformPoint(top->transform()->position());
    const Vector3 over = transform()->TransformPoint(local + Vector3(0, 0, ClimbOverTopReach));
    Tweener::Instance()->MoveTo(transform(), over, ClimbOverTopTime, [this] { tweening = false; });
  } else if (hasWall && !animOnGround && !tweening && !input.jump && ropeState != RopeShootState::FlyStarting) {
    ropeState = RopeShootState::Default;
    // A fresh climb waits for its own contacts before it may jump off.
    if (animState != AnimState::WallClimb) wallNormal = Vector3(0);
    animState = AnimState::WallClimb;
    // HandleAirborneVelocities switches gravity on again once the state is no longer WallClimb and
    // no rope is active.
    rbody->useGravity = false;
    strafeAmount = input.inputMove.x;
    forwardAmount = input.inputMove.y;
  }
}

void AnimationController::JumpOffTheWall() {
  animState = defAnimState;
  if (ClimbingSensors* sensors = climbingSensors.Get()) sensors->DisableSensorsForJumpOffTheWall();
  rbody->AddForce(wallNormal * jumpOffTheWallForce, engine::ForceMode::Impulse);
}

void AnimationController::ClimbingMotion() {
  engine::Animator* anim = mainAnimator.Get();
  // Until the climb clip plays, the jump that brought the hero to the wall carries
  // him on up (gravity is off): the fade into the clip has no climbing motion yet.
  if (!anim->GetCurrentAnimatorStateInfo(BaseLayer).IsTag(ClimbStateTag)) return;
  Vector3 local = transform()->InverseTransformDirection(anim->velocity());
  // The clip supplies the sideways and upward motion, while its forward part is replaced by a push
  // that keeps contact with the wall. At a corner the push is 0, so the hero can turn around it.
  local.z = reverseTurn ? 0.0f : climbingForwardSpeed;
  rbody->SetVelocity(transform()->TransformDirection(local));
  rbody->SetRotation(anim->rootRotation());
}

// Rebuilds the wall's direction from the current contacts while climbing. Normals of (1, 0, 0) and
// (0, 0, 1) have a dot product of 0, below 0.8, so reverseTurn is set; their sum normalizes to
// (0.71, 0, 0.71), and the hero turns to face the opposite way, into the corner.
void AnimationController::OnCollisionStay(const engine::Collision& collision) {
  if (animState != AnimState::WallClimb) return;
  wallNormal = Vector3(0);
  reverseTurn = false;
  for (const engine::ContactPoint& c : collision.contacts) {
    if (!IsZero(wallNormal) && math::Dot(wallNormal, c.normal) < SameWallDot) reverseTurn = true;
    if (IsClimbAngle(c.normal)) wallNormal += c.normal;
  }
  if (IsZero(wallNormal) || !hasWall) return;
  wallNormal = math::Normalize(wallNormal);
  transform()->SetRotation(math::LookRotation(-wallNormal, Up));
}
