// The locomotion controller's glide from a long fall and the super-flight power:
// starting and stopping the flight, its fly buttons, the flight's own movement
// under the camera's direction and the contacts that make it slide along walls.
#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Human.h"
#include "hero/Player.h"
#include "hero/SurfaceSensor.h"

using engine::Vector3;
namespace math = engine::math;
using Game::Character::CameraManager;
using Game::Character::Modes::Type;

namespace {
constexpr float Rad2Deg = 57.29578f;
const Vector3 Up(0, 1, 0);
// Sticks inside this are no input: the hero drifts under his drag.
constexpr float StickDeadZone = 0.1f;
constexpr float FlightDrag = 1.0f;
constexpr float WaterSurfaceLerp = 2.0f;
constexpr float SmoothTurnRate = 10.0f;

// Brings angles from 0..360 to a signed form, so that 350 becomes -10. Without it a slight climb
// would look like a steep dive to the pitch limit in SuperFlyMovement.
float SignedAngle(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }
}  // namespace

// ---------------------------------------------------------------- stats and switches

void AnimationController::UpdatePlayerStats() {
  ::Player* p = player.Get();
  if (!p) return;
  const StatsManager& stats = p->Stats();
  // A hero whose stats lack an entry would get 0 and freeze: such a stat keeps its neutral 1.
  auto multiplier = [&](StatsList stat) {
    const float v = stats.GetPlayerStat(stat);
    if (v > 0) return v;
    engine::log::Warning("{}: the hero's stats have no {} entry; 1 is used", gameObject()->name, StatName(stat));
    return 1.0f;
  };
  meleeWeaponAttackSpeedMultipler = multiplier(StatsList::MeleeWeaponAttackSpeed);
  // Speeds are derived from the default values and not from the current ones, so repeated calls do
  // not add up: a default of 20 with a multiplier of 1.5 gives 30 each time.
  const float s = multiplier(StatsList::SuperFlySpeedMult);
  superFlySpeed = superFlyDefaultSpeed * s;
  superFlyStrafeSpeed = superFlyBackwardsSpeed = superFlyDefaultSpeed * s * Half;
  superFlySprintSpeed = superFlyDefaultSprintSpeed * s;
}

// Switching off in flight withdraws the protection at once; switching on takes effect at the next
// StartSuperFly. collInvulApplied records that this controller granted it, so protection from
// elsewhere is not taken away here.
void AnimationController::SetCollisionInvulStatus(bool status) {
  rdCollInvulOnFly = status;
  if (!status && isSuperFlying && collInvulApplied) {
    if (Human* h = human.Get()) h->SetRDCollInvul(false);
    collInvulApplied = false;
  }
}

void AnimationController::SetExplosionInvulStatus(bool status) {
  rdExpInvulOnFly = status;
  if (!status && isSuperFlying && expInvulApplied) {
    if (Human* h = human.Get()) h->SetRDExpInvul(false);
    expInvulApplied = false;
  }
}

// Takes back just what the flight granted. The flags fall even when human is gone, so the next
// flight starts from a known state.
void AnimationController::ReleaseFlightInvulnerabilities() {
  Human* h = human.Get();
  if (collInvulApplied && h) h->SetRDCollInvul(false);
  if (expInvulApplied && h) h->SetRDExpInvul(false);
  collInvulApplied = expInvulApplied = false;
}

void AnimationController::SetCapsuleToVertical() {
  engine::CapsuleCollider* c = capsule.Get();
  // Direction 1 is the upright pose. If it is already set, the centre is left alone too.
  if (!c || c->direction == 1) return;
  c->direction = 1;
  c->center = verticalCapsule;
}

void AnimationController::SetCapsuleToHorizontal() {
  engine::CapsuleCollider* c = capsule.Get();
  if (!c) return;
  c->direction = 2;
  c->center = horizontalCapsule;
}

// The extra flag makes the next SuperFlyMovement still count as near a wall although the normal is
// already zero; that step then clears it.
void AnimationController::ResetCollisionNormal() {
  collisionNormal = Vector3(0);
  resetNearWalls = true;
}

// ---------------------------------------------------------------- glide

bool AnimationController::EnoughHeightForGlide() {
  // Height matters just for starting. A glide under way is not ended by ground coming close but by
  // the fall speed test in HandleAirborneVelocities, or by super-flight.
  if (gliding) return true;
  // The ray starts slightly above the hero's position so that ground level with it is not missed.
  // The length counts from there: with minHeightForGlide 5 it reaches 4.9 below him.
  engine::Physics::RaycastAll(transform()->position() + Up * 0.1f, -Up, rayHits, minHeightForGlide,
                              advancedSettings.GroundLayerMask, engine::QueryTriggerInteraction::Collide);
  // Water volumes and other triggers below are no ground to land on.
  for (const engine::RaycastHit& h : rayHits)
    if (h.collider && !h.collider->isTrigger) return false;
  return true;
}

// Called in each airborne step of the player, so an unchanged value must return before the camera
// is touched.
void AnimationController::SetGliding(bool on) {
  if (on == gliding) return;
  CameraManager* cameras = CameraManager::Instance();
  if (on) {
    if (cameras && cameras->HasMode(Type::Fly)) cameras->TrySetMode(Type::Fly, false);
    flyCameraEnabled = true;
    gliding = true;
  } else {
    // Only a rig that did take the fly mode goes back; another mode chosen meanwhile stays.
    if (cameras && flyCameraEnabled)
      if (CameraMode* m = cameras->GetCurrentCameraMode(); m && m->Type() == Type::Fly) cameras->ResetCameraMode();
    flyCameraEnabled = false;
    gliding = false;
  }
}

// ---------------------------------------------------------------- super-flight

void AnimationController::SuperFlyManagement() {
  // The player's IsFlying is the request and isSuperFlying the state reached; start and stop run
  // only when the two differ. A glide is ended first, so that its camera mode is given up before
  // the flight begins.
  if (!useSuperFly) return;
  ::Player* p = player.Get();
  const bool flying = p && p->IsFlying();
  if (flying && gliding) SetGliding(false);
  if (flying && !isSuperFlying)
    StartSuperFly();
  else if (!flying && isSuperFlying)
    StopSuperFly();
}

// Everything set here has its reverse in StopSuperFly, apart from the aborted walk to a car. The
// event comes last, so its listeners already see the flight as active.
void AnimationController::StartSuperFly() {
  if (::Player* p = player.Get()) p->AbortMoveToCar();
  if (rbody) rbody->drag = FlightDrag;
  if (Human* h = human.Get()) {
    if (rdCollInvulOnFly && !collInvulApplied) {
      h->SetRDCollInvul(true);
      collInvulApplied = true;
    }
    if (rdExpInvulOnFly && !expInvulApplied) {
      h->SetRDExpInvul(true);
      expInvulApplied = true;
    }
  }
  ToggleFlyInputs();
  isSuperFlying = true;
  // ClimbEnd and JumpOffTheWall return to defAnimState, so during a flight they lead back to Fly
  // and not to Move.
  defAnimState = AnimState::Fly;
  if (startSuperFlyEvent) startSuperFlyEvent();
}

void AnimationController::StopSuperFly() {
  ResetDrag();
  ResetCollisionNormal();
  ReleaseFlightInvulnerabilities();
  ToggleFlyInputs();
  isSuperFlying = false;
  defAnimState = AnimState::Move;
  if (stopSuperFlyEvent) stopSuperFlyEvent();
  // A sprint may have left the hero pitched forward, so just the yaw is kept. The body receives
  // the same rotation, otherwise it would still hold the tilted one.
  const float yaw = math::EulerAngles(transform()->rotation()).y;
  transform()->SetRotation(math::Euler(0, yaw, 0));
  if (rbody) rbody->SetRotation(transform()->rotation());
  SetCapsuleToVertical();
}

// Flips the buttons at most once per cooldown: with flyInputsCd 2, a toggle at time 10 blocks
// further ones until 12. Callers here ignore the result, so a refused toggle does not hold up the
// flight itself.
bool AnimationController::ToggleFlyInputs() {
  const double now = engine::Time::time();
  if (now < flyInputsCDstart + flyInputsCd) return false;
  for (const auto& button : flyInputs)
    if (engine::SceneObject* o = button.Get()) o->SetActive(!o->activeSelf());
  flyInputsCDstart = now;
  return true;
}

// Shows hidden buttons again once the cooldown is over. The first button stands for the whole
// group, so they are expected to be switched together.
void AnimationController::FlyInputsCooldownTick() {
  if (flyInputs.empty()) return;
  engine::SceneObject* first = flyInputs.front().Get();
  if (!first || first->activeSelf()) return;
  if (engine::Time::time() < flyInputsCDstart + flyInputsCd) return;
  for (const auto& button : flyInputs)
    if (engine::SceneObject* o = button.Get()) o->SetActive(true);
}

bool AnimationController::IsStaticLayer(int layer) const {
  // The test against 0 keeps a negative layer from matching, even if one of the two stored layers
  // is negative itself.
  return layer >= 0 && (layer == simpleObjectsLh || layer == complexObjectsLh);
}

// look is read along the hero's own axes, with z ahead. The order matters: turn angles first, then
// limits near ground and walls, then the rotation, and last the velocity, which may depend on the
// new facing.
void AnimationController::SuperFlyMovement(const Vector3& look) {
  const float dt = FrameTime();
  rbody->useGravity = false;
  flyNearWalls = math::SqrMagnitude(collisionNormal) > 0 || resetNearWalls;
  resetNearWalls = false;

  const bool stick = std::abs(input.inputMove.y) >= StickDeadZone || std::abs(input.inputMove.x) >= StickDeadZone;
  float pitchTurn = 0, yawTurn = 0;
  if (input.sprint)
    pitchTurn = -std::atan2(look.y, look.z) * Rad2Deg;
  else if (stick || CurrentAttack().Aim)
    yawTurn = std::atan2(look.x, look.z) * Rad2Deg;
  // Takes just a part of the turn in each step: with dt 0.02 the factor is 0.2, so 45 degrees
  // become 9.
  if (input.smoothAimRotation) {
    pitchTurn *= dt * SmoothTurnRate;
    yawTurn *= dt * SmoothTurnRate;
  }
  const engine::Quaternion current = transform()->rotation();
  const Vector3 target = math::EulerAngles(current * math::Euler(0, yawTurn, 0) * math::Euler(pitchTurn, 0, 0));
  float pitch = SignedAngle(target.x);
  const float yaw = target.y;

  Vector3 camForward = transform()->forward(), camRight = transform()->right();
  if (const engine::SceneObject* cam = cameraTransform.Get()) {
    camForward = cam->transform()->forward();
    camRight = cam->transform()->right();
  }
  const SurfaceSensor* sensor = surfaceSensor.Get();
  const bool inWater = human && human->IsInWater;
  const bool nearGround = animOnGround || inWater || (sensor && sensor->AboveWater());
  if (nearGround) {
    // Skimming the ground or the sea: the hero may climb but never dives into it.
    pitch = std::min(pitch, maxAngleNearTheGround);
    // Looking down while pushing forward would drive the hero into the surface, so the direction
    // is flattened. If he looks straight down nothing is left to normalize, and the direction
    // stays zero.
    if (camForward.y < 0 && input.inputMove.y > 0) {
      camForward.y = 0;
      if (math::SqrMagnitude(camForward) > 1e-8f) camForward = math::Normalize(camForward);
    }
  }
  if (inWater && sensor) {
    Vector3 p = rbody->position();
    // Moves the body a fraction of the way to the surface: 4 percent of the gap in a step of 0.02,
    // so he rises or sinks smoothly.
    p.y = math::Lerp(p.y, sensor->CurrWaterSurfaceHeight(), WaterSurfaceLerp * dt);
    rbody->SetPosition(p);
  }
  engine::Quaternion candidate;
  if (flyNearWalls) {
    turnAnimMult = -1;
    // Pushing into a wall is turned into sliding along it: (0.6, 0, 0.8) against a normal of (0,
    // 0, -1) becomes (1, 0, 0). Head-on nothing remains after the projection, and the direction
    // stays as it was.
    if (math::Dot(camForward, collisionNormal) < 0 && input.inputMove.y > 0) {
      const Vector3 along = math::ProjectOnPlane(camForward, collisionNormal);
      if (math::SqrMagnitude(along) > 1e-8f) camForward = math::Normalize(along);
    }
    // Beside a wall the sprint keeps its present rotation, so the lying capsule is not swung into
    // the wall.
    candidate = current;
  } else {
    turnAnimMult = 1;
    candidate = math::Euler(pitch, yaw, 0);
  }

  float forwardSpeed, strafeSpeed = superFlyStrafeSpeed;
  if (input.sprint) {
    forwardSpeed = superFlySprintSpeed;
    transform()->SetRotation(candidate);
    SetCapsuleToHorizontal();
  } else {
    forwardSpeed = input.inputMove.y < 0 ? superFlyBackwardsSpeed : superFlySpeed;
    // Without sprint the pitch is dropped and the hero eases towards an upright pose, which suits
    // the vertical capsule set next.
    transform()->SetRotation(math::Slerp(current, math::Euler(0, yaw, 0), dt * flyRotationLerpMult));
    SetCapsuleToVertical();
  }
  rbody->SetRotation(transform()->rotation());

  // The rotation has been applied by now, so an aiming hero can turn while he drifts; his velocity
  // is left to the physics.
  if (!stick) return;
  if (input.sprint) {
    const Vector3 dir = nearGround ? camForward : transform()->forward();
    rbody->SetVelocity(dir * (forwardAmount * forwardSpeed));
  } else {
    rbody->SetVelocity(camForward * (forwardAmount * forwardSpeed) + camRight * (strafeAmount * strafeSpeed));
  }
}

// ---------------------------------------------------------------- contacts

void AnimationController::OnCollisionEnter(const engine::Collision& collision) {
  // The rope must see each contact, so it comes before the test for super-flight and static
  // layers.
  RopeFlightContact(collision);
  if (!isSuperFlying || !IsStaticLayer(collision.layer())) return;
  // The impulse pushes away from the wall, so its direction serves as the normal. If it is almost
  // nil, the first contact's normal is used; if that fails too, the zero vector means no wall.
  Vector3 n = collision.impulse;
  if (math::SqrMagnitude(n) < 1e-10f && !collision.contacts.empty()) n = collision.contacts.front().normal;
  collisionNormal = math::SqrMagnitude(n) > 1e-10f ? math::Normalize(n) : Vector3(0);
}

// Not tied to super-flight, so a normal is also cleared when the contact ends after the flight has
// stopped.
void AnimationController::OnCollisionExit(const engine::Collision& collision) {
  if (IsStaticLayer(collision.layer())) collisionNormal = Vector3(0);
}
