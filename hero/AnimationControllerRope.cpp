// The locomotion controller's rope: the shot through the rope crosshair, the
// flight onto a climbable wall and the drag of whatever the rope caught. The
// visible rope is Rope; this side decides what the hit means and moves the
// hero or the target.
#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "combat/TargetManager.h"
#include "combat/WeaponController.h"
#include "combat/WorldBodies.h"
#include "core/PointSoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Human.h"
#include "hero/IRopeActivable.h"
#include "hero/RagdollWakeUper.h"
#include "hero/Rope.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"

using engine::Vector3;
using Game::Character::CameraManager;
namespace math = engine::math;

namespace {
const Vector3 Up(0, 1, 0);
// A wall is climbable when its normal is this far from vertical or more (steeper than 60 degrees).
// A rope button comes back this long after it may.
constexpr float ButtonRevealDelay = 0.5f;
// A hero pulled off the ground by the rope rises this fast until the lift-off.
constexpr float RopeLiftSpeed = 10.0f;
// The flight ends when the wall is closer than this many steps at the current speed.
constexpr float ArrivalSteps = 10.0f;
// The hero stops this far off the wall he flew to.
constexpr float ArrivalWallDistance = 0.5f;
// Dragged bodies: people and loose ragdolls fly harder than vehicles.
constexpr float BodyPushMultiplier = 6.0f;
constexpr float VehiclePushDirection = 1.5f;
constexpr float VehiclePushUp = 1.0f;
// How far up from a dragged limb the ragdoll's hips are looked for.
constexpr int HipsSearchDepth = 20;

// Game time in double, on the same clock as ropeStartTime and cooldownStartTime, so the
// differences taken from it can be compared with the delays directly.
double Now() { return engine::Time::time(); }

// Prefers the camera rig's own camera and falls back to the main one. ShootRope still tests the
// result for null.
engine::Camera* AimCamera() {
  if (CameraManager* rig = CameraManager::Instance())
    if (engine::Camera* c = rig->RigCamera.Get()) return c;
  return engine::Camera::main();
}

// The object whose components decide what a drag does: the hit collider's body's object when it has one.
engine::SceneObject* DragObject(engine::Collider* c) {
  // A car door's collider, for example, leads to the object that holds the car's Rigidbody, while
  // a collider without a body stands for itself. Null goes in and out unchanged, which is how Drag
  // learns that the target is gone.
  if (!c) return nullptr;
  if (engine::Rigidbody* rb = c->attachedRigidbody()) return rb->gameObject();
  return c->gameObject();
}
}  // namespace

// ---------------------------------------------------------------- queries

float AnimationController::ForceScale(float distance) { return -0.01f * distance * distance + distance - 1; }

// Turns a horizontal reach into a length along the ray. upDot is the sine of the ray's elevation,
// so the cosine is the horizontal share of each unit of ray. With maxXz 50 and upDot 0.6 the
// cosine is 0.8 and the ray is 50 / 0.8 = 62.5 long, unless farClip is shorter.
float AnimationController::RopeRayLength(float maxXz, float upDot, float farClip) {
  // Straight up or down the horizontal reach needs an endless ray: the camera's far clip is the end.
  const float d = std::clamp(upDot, -1.0f, 1.0f);
  const float c = std::cos(std::asin(d));
  // Comparing against farClip * c rather than dividing first keeps a cosine of zero, or one close
  // to it, out of the division.
  if (!(c > 0) || maxXz >= farClip * c) return farClip;
  return maxXz / c;
}

// Unit vector from the body to the target, or zero when the two coincide. The callers multiply it
// by a force, so at the target that force vanishes instead of turning into NaN.
Vector3 AnimationController::TargetDirection() const {
  const Vector3 from = rbody ? rbody->position() : transform()->position();
  const Vector3 to = target.point - from;
  const float m = math::Magnitude(to);
  return m > 1e-6f ? to / m : Vector3(0);
}

float AnimationController::TargetDistance() const {
  const Vector3 from = rbody ? rbody->position() : transform()->position();
  return math::Distance(target.point, from);
}

// Holds back a new shot while the base layer still plays the drag or the miss animation. Without
// an animator there is nothing to wait for.
bool AnimationController::RopeAnimationsFinished() const {
  const engine::Animator* anim = mainAnimator.Get();
  if (!anim) return true;
  const auto info = anim->GetCurrentAnimatorStateInfo(BaseLayer);
  return !info.IsName("RopeDrag") && !info.IsName("Fail");
}

bool AnimationController::RopeClimbAngle(const Vector3& normal) const { return IsClimbAngle(normal); }

// ---------------------------------------------------------------- the stage

void AnimationController::HandleRopeStage() {
  if (!gliding)
    if (engine::SceneObject* model = characterModel.Get())
      model->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  // ropeIsActive is the master switch: whatever stage was left over, an inactive rope starts again
  // from Default.
  if (!ropeIsActive) ropeState = RopeShootState::Default;
  if (animState != AnimState::WallClimb) ropeArrivedOnWall = false;

  // RopeFlyStart sets flyCameraEnabled. Once the hero stands or climbs, the fly camera is handed
  // back, and clearing the flag makes that happen once per flight and not on each step.
  if (flyCameraEnabled && (animOnGround || animState == AnimState::WallClimb)) {
    if (CameraManager* cameras = CameraManager::Instance()) {
      cameras->ResetCameraMode();
      if (hasWall)
        if (CameraMode* mode = cameras->GetCurrentCameraMode()) mode->SetCameraConfigMode("WallClimb");
    }
    flyCameraEnabled = false;
  }

  // Runs before the early return below, so the buttons stay up to date while the rope is idle.
  UpdateRopeButtons();

  // The cooldown must be strictly exceeded, the same limit ShootRope tests. With a cooldownTime of
  // 2 and a shot at 10, the next one is accepted after 12.
  const bool wanted = input.shootRope && Now() - cooldownStartTime > cooldownTime;
  if (wanted && !ropeIsActive) {
    if (animState == AnimState::WallClimb) LeaveWallForRope();
    ropeIsActive = true;
  }
  // A rope already under way goes on without the button, so releasing it does not break off a
  // flight or a drag.
  if (!wanted && !ropeIsActive) return;

  switch (ropeState) {
    case RopeShootState::FlyStarting:
      RopeFlyStart();
      break;
    case RopeShootState::DragStarting:
      Drag();
      break;
    case RopeShootState::Flying:
      RopeFlying();
      break;
    case RopeShootState::Default:
      if (animState == AnimState::WallClimb) RopeFlyCancel();
      if (input.shootRope) ShootRope();
      break;
  }
}

void AnimationController::UpdateRopeButtons() {
  if (engine::SceneObject* sprint = sprintButton.Get())
    sprint->SetActive(!(ropeIsActive || animState == AnimState::WallClimb));
  if (shootRopeButtons.empty()) return;
  auto* hero = dynamic_cast<PlayerCharacter*>(human.Get());
  const bool affordable = hero && hero->Stats().stamina.Current >= staminaCost;
  // Losing the stamina or starting to aim hides the buttons at once and clears the timer, so the
  // reveal delay counts from the moment both conditions hold again.
  if (affordable && animState != AnimState::MoveAim) {
    for (auto& button : shootRopeButtons) {
      engine::SceneObject* b = button.Get();
      if (!b || b->activeSelf()) continue;
      // activateTimer grows while a hidden button waits. With one hidden button and a step of 0.02
      // s, about 25 passes fill the 0.5 s before it shows.
      if (activateTimer < ButtonRevealDelay) {
        activateTimer += engine::Time::fixedDeltaTime();
      } else {
        b->SetActive(true);
        activateTimer = 0;
      }
    }
  } else {
    for (auto& button : shootRopeButtons)
      if (engine::SceneObject* b = button.Get()) b->SetActive(false);
    activateTimer = 0;
  }
}

// Both fields are cleared together: a stage left set would mean nothing once the rope is inactive,
// and an active rope in Default could shoot again.
void AnimationController::EndRopeAction() {
  ropeState = RopeShootState::Default;
  ropeIsActive = false;
}

void AnimationController::LeaveWallForRope() {
  // The wall climb's own jump-off pushes the hero away from the wall.
  JumpOffTheWall();
}

// The two Begin stages call this after a usable hit, so a miss costs the cooldown but no stamina.
// A human that is not a PlayerCharacter pays nothing.
void AnimationController::SpendRopeStamina() {
  if (auto* hero = dynamic_cast<PlayerCharacter*>(human.Get())) hero->Stats().stamina.SetAmount(-staminaCost);
}

void AnimationController::RopeShootSound() {
  using Game::GlobalComponent::PointSoundManager;
  if (PointSoundManager* sounds = PointSoundManager::Instance())
    sounds->PlaySoundAtPoint(transform()->position(), Game::GlobalComponent::TypeOfSound::RopeShoot);
}

// Casts one ray through the rope crosshair and walks the hits from near to far; the first
// climbable wall or draggable object decides the stage, and if none is found the shot fails. An
// animation still playing ends the action before the cooldown is touched, while a shot without a
// camera has already used it up.
void AnimationController::ShootRope() {
  if (!RopeAnimationsFinished()) {
    EndRopeAction();
    return;
  }
  const double now = Now();
  if (now - cooldownStartTime <= cooldownTime) return;
  cooldownStartTime = now;

  engine::Camera* camera = AimCamera();
  if (!camera) {
    engine::log::Warning("{}: no camera to aim the rope with", gameObject()->name);
    EndRopeAction();
    return;
  }
  // The screen centre serves as the crosshair when there is no TargetManager.
  Vector3 screen(camera->pixelWidth() * 0.5f, camera->pixelHeight() * 0.5f, 0);
  if (auto* aim = Game::Character::CharacterController::TargetManager::Instance()) screen = aim->RopeAimPosition();
  const engine::Ray ray = camera->ScreenPointToRay(screen);
  const float length = RopeRayLength(maxRopeXzDistance, math::Dot(ray.direction, Up), camera->farClipPlane);

  // The blocking layers are part of the mask on purpose: the loop below can stop at a blocker only
  // if the ray reports it.
  const std::uint32_t mask = wallsLayerMask.value | dragLayerMask.value | doNotShootThroughThisLayerMask.value;
  engine::Physics::RaycastAll(ray.origin, ray.direction, ropeHits, length, mask,
                              engine::QueryTriggerInteraction::Ignore);
  // The loop acts on the first usable hit, so the nearest must come first, or the rope could catch
  // something behind a blocker.
  std::sort(ropeHits.begin(), ropeHits.end(),
            [](const engine::RaycastHit& a, const engine::RaycastHit& b) { return a.distance < b.distance; });

  // The hero turns to the horizontal part of the aim. A ray that is almost vertical has no
  // heading, so he keeps the one he has. Transform and body are set together so they agree.
  const Vector3 flat(ray.direction.x, 0, ray.direction.z);
  if (math::SqrMagnitude(flat) > 1e-8f) {
    const engine::Quaternion facing = math::LookRotation(math::Normalize(flat), Up);
    transform()->SetRotation(facing);
    rbody->SetRotation(facing);
  }

  RopeNamespace::Rope* visual = rope.Get();
  for (const engine::RaycastHit& hit : ropeHits) {
    engine::SceneObject* hitObject = hit.collider ? hit.collider->gameObject() : nullptr;
    if (!hitObject) continue;
    const int layer = hitObject->layer();
    // A blocker ends the search and the shot counts as a miss. With a blocker at 5 and a wall at
    // 8, the wall is not reached. This test precedes the distance test, so a blocker within one
    // unit stops the rope too.
    if (doNotShootThroughThisLayerMask.Contains(layer)) break;
    // Skips the player and whatever lies within one unit of the ray's origin at the camera.
    if (hitObject->CompareTag("Player") || hit.distance <= 1) continue;
    target.point = hit.point;
    target.normal = hit.normal;
    target.collider = hit.collider;
    // A hit that fails both this test and the drag test below does not end the search; the loop
    // goes on to what lies behind it.
    if (!isSuperFlying && wallsLayerMask.Contains(layer) && RopeClimbAngle(hit.normal) && enableClimbWalls) {
      // Aimed low, so the body (whose origin is at the feet) arrives with the chest at the hit.
      target.point -= targetOffset;
      // The visible rope ends at the real hit point, while the body flies to the lowered
      // target.point.
      if (visual) visual->ShootTarget(hit.point, ropeExpandTime, ropeStraighteningTime, false);
      BeginRopeFlyStage();
      RopeShootSound();
      return;
    }
    if (dragLayerMask.Contains(layer) && animState != AnimState::WallClimb && !gliding) {
      RopeShootSound();
      engine::SceneObject* dragged = DragObject(hit.collider);
      // Kept relative to the dragged object so the visible rope can follow it while it moves. Drag
      // uses the same offset as the point where a vehicle is pushed.
      movingTargetOffset = hit.point - dragged->transform()->position();
      if (visual)
        visual->ShootMovingTarget(dragged->transform(), movingTargetOffset, ropeExpandTime, ropeStraighteningTime,
                                  false);
      BeginDragStage();
      return;
    }
  }

  RopeShootSound();
  if (visual) visual->ShootFail(ray.direction, length, ropeExpandTime, ropeStraighteningTime, false);
  // The miss animation plays on the ground or in super flight; in other states the rope misses
  // without it.
  if (animOnGround || isSuperFlying)
    if (engine::Animator* anim = mainAnimator.Get()) anim->SetTrigger(hash.RopeFail);
  EndRopeAction();
}

void AnimationController::RopeFlyReshoot() {
  // Both Begin stages refuse to start unless the state is Default, so it has to be reset before
  // the new shot.
  ropeState = RopeShootState::Default;
  ShootRope();
}

// Prepares the flight and starts the flyStartDelay clock; the pull itself comes later, in
// RopeFlyStart. Gravity goes off here so the hero does not sink during the wait.
void AnimationController::BeginRopeFlyStage() {
  if (ropeState != RopeShootState::Default) return;
  rbody->useGravity = false;
  SpendRopeStamina();
  ropeStartTime = Now();
  ropeState = RopeShootState::FlyStarting;
  if (engine::Animator* anim = mainAnimator.Get()) anim->SetTrigger(hash.ShootRopeFly);
  // From the ground the hero first rises at RopeLiftSpeed. animOnGround is cleared with it,
  // because RopeFlying cancels a flight while that flag is set.
  if (animOnGround) {
    velocity.y = RopeLiftSpeed;
    animOnGround = false;
    JumpEvent();
  }
}

// Unlike the flight, a drag leaves the hero's gravity and velocity alone. It starts the clock that
// Drag compares with dragDelay.
void AnimationController::BeginDragStage() {
  if (ropeState != RopeShootState::Default) return;
  SpendRopeStamina();
  ropeStartTime = Now();
  ropeState = RopeShootState::DragStarting;
  if (engine::Animator* anim = mainAnimator.Get()) anim->SetTrigger(hash.ShootRopeDrag);
}

// ---------------------------------------------------------------- the flight

void AnimationController::RopeFlyStart() {
  if (Now() - ropeStartTime < flyStartDelay) return;
  // A wall already in reach needs no flight: the hero goes straight into the climb, and the
  // pending trigger is reset so the fly animation does not fire later.
  if (hasWall) {
    if (engine::Animator* anim = mainAnimator.Get()) anim->ResetTrigger(hash.ShootRopeFly);
    animState = AnimState::WallClimb;
    if (RopeNamespace::Rope* visual = rope.Get()) visual->Disable();
    EndRopeAction();
    return;
  }
  // The rise from the lift-off is removed, so the impulse below alone sets the starting direction.
  velocity = Vector3(0);
  rbody->SetVelocity(velocity);
  if (CameraManager* cameras = CameraManager::Instance()) cameras->TrySetMode(Game::Character::Modes::Type::Fly, true);
  flyCameraEnabled = true;
  rbody->AddForce(TargetDirection() * ropeStartForce, engine::ForceMode::Impulse);
  ropeState = RopeShootState::Flying;
  // Bare hands on the rope; once per flight, as taking the fists re-equips them.
  if (human)
    if (::WeaponController* weapons = human->GetWeaponController()) weapons->ActivateFists();
}

// Runs on each step of the flight. The direction is worked out anew from the current position, so
// the hero turns and is pulled toward the target even after being knocked off the straight line.
void AnimationController::RopeFlying() {
  const Vector3 to = target.point - rbody->position();
  if (math::SqrMagnitude(to) > 1e-8f) {
    const engine::Quaternion look = math::LookRotation(math::Normalize(to), Up);
    rbody->SetRotation(look);
    transform()->SetRotation(look);
  }
  rbody->AddForce(TargetDirection() * ropeForce);
  velocity = rbody->velocity();
  // Ground, a wall in front or a jump breaks off the flight. This is tested before the arrival, so
  // on a step where both apply the cancel wins.
  if (animOnGround || hasWall || input.jump) {
    RopeFlyCancel();
    return;
  }
  // The limit grows with speed, so a fast hero is placed on the wall before a step can carry him
  // past it. At 20 units per second and a FrameTime of 0.02 it is 20 * 0.02 * 10 = 4 units.
  if (TargetDistance() < math::Magnitude(velocity) * FrameTime() * ArrivalSteps) {
    RopeFlyFinish();
    return;
  }
  // A second shot in mid-flight, under the same cooldown. ropeIsActive stays set, and the state
  // goes back to Default so that a Begin stage accepts the new target.
  if (input.shootRope && Now() - cooldownStartTime > cooldownTime) {
    ropeState = RopeShootState::Default;
    ShootRope();
  }
}

// Stops the body and places it on the wall in one step, facing it. With target.point (10, 2, 0)
// and normal (-1, 0, 0), the hero ends at (9.5, 2, 0) looking along +x. A zero normal gives no
// facing, so he keeps his rotation.
void AnimationController::RopeFlyFinish() {
  velocity = Vector3(0);
  rbody->SetVelocity(velocity);
  rbody->SetAngularVelocity(velocity);
  ropeState = RopeShootState::Default;
  animState = AnimState::WallClimb;
  ropeIsActive = false;
  // Holds for as long as the climb does: HandleRopeStage clears it once animState is no longer
  // WallClimb.
  ropeArrivedOnWall = true;
  const Vector3 at = target.point + target.normal * ArrivalWallDistance;
  const Vector3 along = -target.normal;
  const engine::Quaternion facing =
      math::SqrMagnitude(along) > 1e-8f ? math::LookRotation(along, Up) : transform()->rotation();
  rbody->SetPosition(at);
  rbody->SetRotation(facing);
  transform()->SetPositionAndRotation(at, facing);
  rbody->useGravity = false;
  if (RopeNamespace::Rope* visual = rope.Get()) visual->Disable();
}

// RopeFlying tilts the hero toward the target, so the pitch is dropped here and just the heading
// kept. Velocity is not touched, so he carries on with the momentum he had.
void AnimationController::RopeFlyCancel() {
  const Vector3 f = transform()->forward();
  const Vector3 flat(f.x, 0, f.z);
  if (math::SqrMagnitude(flat) > 1e-8f) {
    const engine::Quaternion upright = math::LookRotation(math::Normalize(flat), Up);
    transform()->SetRotation(upright);
    rbody->SetRotation(upright);
  }
  EndRopeAction();
  if (RopeNamespace::Rope* visual = rope.Get()) visual->Disable();
}

void AnimationController::RopeFlightContact(const engine::Collision& collision) {
  // Catches a wall the hero touches before the distance test in RopeFlying ends the flight.
  // Contacts with other layers are ignored and the flight goes on.
  if (ropeState != RopeShootState::Flying || !collision.gameObject || collision.contacts.empty()) return;
  if (!wallsLayerMask.Contains(collision.gameObject->layer())) return;
  const engine::ContactPoint& contact = collision.contacts.front();
  // The first contact replaces the aimed target, since RopeFlyFinish places the hero by
  // target.point and target.normal.
  target.point = contact.point;
  target.normal = contact.normal;
  target.collider = collision.collider;
  if (RopeClimbAngle(contact.normal))
    RopeFlyFinish();
  else
    RopeFlyCancel();
}

// ---------------------------------------------------------------- the drag

void AnimationController::Push(engine::Rigidbody* r, float directionMultiplier, float upMultiplier,
                               const Vector3& offset) {
  if (!r) return;
  // Earlier motion is wiped, so the launch depends on the distance alone and not on how the body
  // was moving.
  r->SetVelocity(Vector3(0));
  // The body flies back toward the hero and up. At distance 20 ForceScale gives -4 + 20 - 1 = 15,
  // so a multiplier of 6 makes 90 toward him; the scale peaks at 24 for distance 50.
  // VelocityChange ignores mass, so light and heavy bodies start equally fast.
  const Vector3 change = -TargetDirection() * ForceScale(TargetDistance()) * directionMultiplier +
                         Up * dragVerticalSpeedComponent * upMultiplier;
  // An offset other than zero pushes beside the body's position and can set it spinning.
  r->AddForceAtPosition(change, r->position() + offset, engine::ForceMode::VelocityChange);
}

void AnimationController::PushRight(engine::Rigidbody* r, float directionMultiplier, float upMultiplier,
                                    float rightMultiplier, const Vector3& offset) {
  if (!r) return;
  // Push goes first because it zeroes the velocity; the sideways part is then added along the
  // world's x axis.
  Push(r, directionMultiplier, upMultiplier, offset);
  r->AddForceAtPosition(Vector3(1, 0, 0) * dragVerticalSpeedComponent * rightMultiplier, r->position() + offset,
                        engine::ForceMode::VelocityChange);
}

// Acts once, after dragDelay. The order of the tests decides what the object counts as: prop,
// person, NPC, loose ragdoll limb, activable, then vehicle or other body.
void AnimationController::Drag() {
  if (Now() - ropeStartTime < dragDelay) return;
  if (RopeNamespace::Rope* visual = rope.Get()) visual->Decrease();
  // Ended before the target is examined, so every return below leaves the rope ready for the next
  // shot.
  EndRopeAction();
  engine::SceneObject* o = DragObject(target.collider.Get());
  if (!o) return;  // gone while the rope flew

  if (auto* prop = o->GetComponent<PhysicalProp>()) {
    // The prop is made dynamic before its body is asked for, and that body is then pushed at the
    // hit point without multipliers.
    prop->ReplaceOnDynamic(Vector3(0), Vector3(0));
    if (engine::Rigidbody* b = prop->Body())
      b->AddForceAtPosition(-TargetDirection() * ForceScale(TargetDistance()) + Up * dragVerticalSpeedComponent,
                            target.point, engine::ForceMode::VelocityChange);
    return;
  }
  if (auto* person = o->GetComponent<Human>()) {
    // Stays null if the person yields no ragdoll, and then nothing is pushed.
    engine::SceneObject* ragdoll = nullptr;
    person->ReplaceOnRagdoll(true, ragdoll, false);
    if (ragdoll)
      Push(ragdoll->GetComponentInChildren<engine::Rigidbody>(), BodyPushMultiplier, BodyPushMultiplier, Vector3(0));
    return;
  }
  auto* npc = o->GetComponent<NpcRagdollStatus>();
  if (!npc) {
    // Only an object on the smallDynamicLh layer with a body of its own is treated as a ragdoll
    // limb; the rest go on to the activables and vehicles.
    engine::Rigidbody* own = o->layer() == smallDynamicLh ? o->GetComponent<engine::Rigidbody>() : nullptr;
    if (own) {
      engine::Transform* hips = o->transform();
      // Climbs until an object named "hips", the root or the search depth is reached. If no hips
      // turn up, the last object reached stands in for them.
      for (int i = 0; i < HipsSearchDepth && hips->gameObject()->name != "hips" && hips->parent(); ++i)
        hips = hips->parent();
      const Vector3 offset = hips->position() - own->position();
      engine::Rigidbody* pushed = own;
      if (auto* hipsBody = hips->gameObject()->GetComponent<engine::Rigidbody>()) {
        // A ragdoll getting up is sent back to physics first, or the get-up
        // would pull it upright in mid-air. The switch is the get-up's own,
        // called by name: a get-up without it is pushed as it stands.
        if (auto* wakeUp = hips->gameObject()->GetComponentInChildren<::RagdollWakeUper>(true))
          if (wakeUp->CurrentState != RagdollState::Ragdolled)
            engine::reflect::Registry::Invoke(wakeUp, "SetRagdollWakeUpStatus", engine::reflect::Arg{false});
        // Pushing the hips carries the whole ragdoll along; a limb whose hips have no body is
        // pushed itself.
        pushed = hipsBody;
      }
      Push(pushed, BodyPushMultiplier, BodyPushMultiplier, offset);
      return;
    }
    // The list keeps its memory between drags, so it must be cleared before each use.
    thread_local std::vector<IRopeActivable*> activables;
    activables.clear();
    o->GetComponents<IRopeActivable>(activables);
    if (!activables.empty()) {
      // Each activable on the object is told who pulled it, and the object is not pushed.
      for (IRopeActivable* a : activables) a->Activate(gameObject());
      return;
    }
    if (engine::Rigidbody* body = o->GetComponentInParent<engine::Rigidbody>()) {
      if (auto* vehicle = o->GetComponentInParent<VehicleBody>()) {
        // The vehicle's main body takes the push even when the rope caught a part with a body of
        // its own.
        if (engine::Rigidbody* main = vehicle->MainRigidbody()) body = main;
        if (vehicle->BodyKind() == VehicleBody::Kind::Car)
          vehicle->ReleaseWheelBrakes();
        else if (vehicle->BodyKind() == VehicleBody::Kind::Motorcycle)
          vehicle->DropDummyRider(human.Get(), body->gameObject()->transform()->up());
      }
      // Also reached by bodies that belong to no vehicle. At distance 20 the pull is 15 * 1.5 =
      // 22.5, against 90 for a person.
      Push(body, VehiclePushDirection, VehiclePushUp, movingTargetOffset);
    }
    return;
  }
  // An NPC that cannot become a ragdoll is left alone, though the rope has already been used.
  if (!npc->Ragdollable()) return;
  npc->FightBack(human.Get());
  npc->ReplaceOnRagdoll(true);
  // The hips are asked for after the switch to the ragdoll, as they are what gets pushed.
  if (engine::Transform* hips = npc->GetRagdollHips())
    Push(hips->gameObject()->GetComponent<engine::Rigidbody>(), BodyPushMultiplier, BodyPushMultiplier, Vector3(0));
}
