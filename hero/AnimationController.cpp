/*
 * Moves a character step by step. Move copies the input, settles the animation state, turns the
 * input into forward, strafe and turn amounts, fits the capsule, checks the ground and then works
 * on a copy of the body's velocity, which it writes back at the end. The stages pass their results
 * on in shared members such as input, velocity, animState and animOnGround, so their order
 * matters. OnAnimatorMove applies the animation's own motion to the body, and FixedUpdate counts
 * the steps by which the fall velocity is sampled. Initialization finds the components; without an
 * animator and a body Move does nothing.
 */
#include "hero/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "engine/json/Serializer.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "hero/ClimbingSensors.h"
#include "hero/Human.h"
#include "hero/Player.h"
#include "hero/Rope.h"
#include "hero/SurfaceSensor.h"
#include "player/PlayerCharacter.h"

using engine::Vector3;
namespace math = engine::math;

namespace {
constexpr float Rad2Deg = 57.29578f;
const Vector3 Up(0, 1, 0);
}  // namespace

void LookAtWeights::Reflect(engine::reflect::FieldList<LookAtWeights>& t) {
  t.Field("weight", &LookAtWeights::weight);
  t.Field("bodyWeight", &LookAtWeights::bodyWeight);
  t.Field("headWeight", &LookAtWeights::headWeight);
  t.Field("eyesWeight", &LookAtWeights::eyesWeight);
  t.Field("clampWeight", &LookAtWeights::clampWeight);
}

// The strings are the names the registry knows these members by, odd capitals included; data
// written with an old name no longer matches once a string is changed.
void AdvancedSettings::Reflect(engine::reflect::FieldList<AdvancedSettings>& t) {
  t.Field("stationaryTurnSpeed", &AdvancedSettings::stationaryTurnSpeed);
  t.Field("movingTurnSpeed", &AdvancedSettings::movingTurnSpeed);
  t.Field("headLookResponseSpeed", &AdvancedSettings::headLookResponseSpeed);
  t.Field("crouchHeightFactor", &AdvancedSettings::crouchHeightFactor);
  t.Field("FlyHeightFactor", &AdvancedSettings::FlyHeightFactor);
  t.Field("crouchChangeSpeed", &AdvancedSettings::crouchChangeSpeed);
  t.Field("autoTurnThresholdAngle", &AdvancedSettings::autoTurnThresholdAngle);
  t.Field("autoTurnSpeed", &AdvancedSettings::autoTurnSpeed);
  t.Field("zeroFrictionMaterial", &AdvancedSettings::zeroFrictionMaterial);
  t.Field("highFrictionMaterial", &AdvancedSettings::highFrictionMaterial);
  t.Field("jumpRepeatDelayTime", &AdvancedSettings::jumpRepeatDelayTime);
  t.Field("runCycleLegOffset", &AdvancedSettings::runCycleLegOffset);
  t.Field("GroundLayerMask", &AdvancedSettings::GroundLayerMask);
  t.Field("groundStickyEffect", &AdvancedSettings::groundStickyEffect);
  t.Field("climbVelocityLow", &AdvancedSettings::climbVelocityLow);
  t.Field("climbVelocityMedium", &AdvancedSettings::climbVelocityMedium);
  t.Field("climbVelocityHigh", &AdvancedSettings::climbVelocityHigh);
  t.Field("wallClimbDistanceLow", &AdvancedSettings::wallClimbDistanceLow);
  t.Field("wallClimbDistanceMedium", &AdvancedSettings::wallClimbDistanceMedium);
  t.Field("wallClimbDistanceHigh", &AdvancedSettings::wallClimbDistanceHigh);
  t.Field("IdlelookAtWeights", &AdvancedSettings::IdlelookAtWeights);
  t.Field("AimlookAtWeights", &AdvancedSettings::AimlookAtWeights);
  t.Field("FlyAimlookAtWeights", &AdvancedSettings::FlyAimlookAtWeights);
  t.Field("DefaultSpeedMult", &AdvancedSettings::DefaultSpeedMult);
  t.Field("UnderWaterSpeedMult", &AdvancedSettings::UnderWaterSpeedMult);
}

ENGINE_ENUM(AnimState, {"Move", AnimState::Move}, {"MoveAim", AnimState::MoveAim}, {"Crouch", AnimState::Crouch},
            {"Death", AnimState::Death}, {"Obstacle", AnimState::Obstacle}, {"Jump", AnimState::Jump},
            {"WallClimb", AnimState::WallClimb}, {"GetInOutVehicle", AnimState::GetInOutVehicle},
            {"Fly", AnimState::Fly}, {"FlyAim", AnimState::FlyAim});
// Uses the name table declared above, so a state added to the enum needs its name only there.
ENGINE_JSON_ENUM(AnimState, "AnimState", engine::reflect::EnumNames<AnimState>::names);

ENGINE_REFLECT(AnimationController, engine::Behaviour) {
  t.Field("moveToSprintMultiplier", &AnimationController::moveToSprintMultiplier);
  t.Field("moveSpeedMultiplier", &AnimationController::moveSpeedMultiplier);
  t.Field("animSpeedMultiplier", &AnimationController::animSpeedMultiplier);
  t.Field("jumpPower", &AnimationController::jumpPower);
  t.Field("airSpeed", &AnimationController::airSpeed);
  t.Field("airControl", &AnimationController::airControl);
  t.Field("gravityMultiplier", &AnimationController::gravityMultiplier);
  t.Field("useGravityMults", &AnimationController::useGravityMults);
  t.Field("jumpGravityMultiplier", &AnimationController::jumpGravityMultiplier);
  t.Field("fallGravityMultiplier", &AnimationController::fallGravityMultiplier);
  t.Field("maxFallSpeed", &AnimationController::maxFallSpeed);
  t.Field("jumpToFallSpeed", &AnimationController::jumpToFallSpeed);
  t.Field("fallToGlideSpeed", &AnimationController::fallToGlideSpeed);
  t.Field("minHeightForGlide", &AnimationController::minHeightForGlide);
  t.Field("glideFallSpeed", &AnimationController::glideFallSpeed);
  t.Field("glideBrake", &AnimationController::glideBrake);
  t.Field("maxGlideAngle", &AnimationController::maxGlideAngle);
  t.Field("superheroAirSpeed", &AnimationController::superheroAirSpeed);
  t.Field("superheroFastAirSpeed", &AnimationController::superheroFastAirSpeed);
  t.Field("superFlyDefaultSpeed", &AnimationController::superFlyDefaultSpeed);
  t.Field("superFlyDefaultSprintSpeed", &AnimationController::superFlyDefaultSprintSpeed);
  t.Field("maxAngleNearTheGround", &AnimationController::maxAngleNearTheGround);
  t.Field("flyRotationLerpMult", &AnimationController::flyRotationLerpMult);
  t.Field("rdExpInvulOnFly", &AnimationController::rdExpInvulOnFly);
  t.Field("rdCollInvulOnFly", &AnimationController::rdCollInvulOnFly);
  t.Field("maxHigh", &AnimationController::maxHigh);
  t.Field("overHighDamagePerTic", &AnimationController::overHighDamagePerTic);
  t.Field("flyInputs", &AnimationController::flyInputs);
  t.Field("SprintButton", &AnimationController::SprintButton);
  t.Field("ShootRopeButtons", &AnimationController::ShootRopeButtons);
  t.Field("flyInputsCd", &AnimationController::flyInputsCd);
  t.Field("climbingSpeed", &AnimationController::climbingSpeed);
  t.Field("climbingForwardSpeed", &AnimationController::climbingForwardSpeed);
  t.Field("jumpOffTheWallForce", &AnimationController::jumpOffTheWallForce);
  t.Field("climbDotParameter", &AnimationController::climbDotParameter);
  t.Field("advancedSettings", &AnimationController::advancedSettings);
  t.Field("obstaclesLayerMask", &AnimationController::obstaclesLayerMask);
  t.Field("useIkLook", &AnimationController::useIkLook);
  t.Field("debugLog", &AnimationController::debugLog);
  t.Field("smashPrefab", &AnimationController::smashPrefab);
  t.Field("smashOffset", &AnimationController::smashOffset);
  t.Field("characterModel", &AnimationController::characterModel);
  t.Field("targetOffset", &AnimationController::targetOffset);
  t.Field("verticalCapsule", &AnimationController::verticalCapsule);
  t.Field("horizontalCapsule", &AnimationController::horizontalCapsule);
  t.Field("surfaceSensor", &AnimationController::surfaceSensor);
  t.Field("mainAnimator", &AnimationController::mainAnimator);
  t.Field("useSuperFly", &AnimationController::useSuperFly);
  t.Field("useRope", &AnimationController::useRope);
  t.Field("useRopeWhileFlying", &AnimationController::useRopeWhileFlying);
  t.Field("useSuperheroLandings", &AnimationController::useSuperheroLandings);
  t.Field("enableClimbWalls", &AnimationController::enableClimbWalls);
  t.Field("keepFlyingAfterRagdoll", &AnimationController::keepFlyingAfterRagdoll);
  // Methods declared here can be called by name through the registry, so a search for callers in
  // the code does not show every use.
  t.Method("Initialization", &AnimationController::Initialization);
  t.Method("Reset", &AnimationController::Reset);
  t.Method("Smash", &AnimationController::Smash);
  t.Method("StartTweak", &AnimationController::StartTweak);
  t.Method("ExitAnimStart", &AnimationController::ExitAnimStart);
  t.Method("ExitAnimEnd", &AnimationController::ExitAnimEnd);
  t.Method("ExitAnimEndDelay", &AnimationController::ExitAnimEndDelay);
  t.Method("PreventStandingInLowHeadroom", &AnimationController::PreventStandingInLowHeadroom);
  t.Method("ClimbStart", &AnimationController::ClimbStart);
  t.Method("ClimbEnd", &AnimationController::ClimbEnd);
  t.Method("UpdatePlayerStats", &AnimationController::UpdatePlayerStats);
  t.Method("ResetDrag", &AnimationController::ResetDrag);
  t.Method("ResetCollisionNormal", &AnimationController::ResetCollisionNormal);
  t.Method("SetCapsuleToVertical", &AnimationController::SetCapsuleToVertical);
  t.Method("SetCapsuleToHorizontal", &AnimationController::SetCapsuleToHorizontal);
  t.Field("wallsLayerMask", &AnimationController::wallsLayerMask);
  t.Field("dragLayerMask", &AnimationController::dragLayerMask);
  t.Field("doNotShootThroughThisLayerMask", &AnimationController::doNotShootThroughThisLayerMask);
  t.Field("maxRopeXzDistance", &AnimationController::maxRopeXzDistance);
  t.Field("ropeStartForce", &AnimationController::ropeStartForce);
  t.Field("ropeForce", &AnimationController::ropeForce);
  t.Field("flyStartDelay", &AnimationController::flyStartDelay);
  t.Field("dragDelay", &AnimationController::dragDelay);
  t.Field("dragVerticalSpeedComponent", &AnimationController::dragVerticalSpeedComponent);
  t.Field("ropeExpandTime", &AnimationController::ropeExpandTime);
  t.Field("ropeStraighteningTime", &AnimationController::ropeStraighteningTime);
  t.Field("cooldownTime", &AnimationController::cooldownTime);
  t.Field("staminaCost", &AnimationController::staminaCost);
  t.Field("rope", &AnimationController::rope);
  t.Method("RopeFlyReshoot", &AnimationController::RopeFlyReshoot);
}

// ---------------------------------------------------------------- set-up

void AnimationController::Initialization() {
  // Comes first, because it finds the body, the collider and the fallback animator that the rest
  // relies on.
  InicializeWithoutDestroyChildAnimator();
  // The model's own animator only brings its skeleton description: the root's animator plays it.
  if (auto* own = GetComponent<engine::Animator>()) mainAnimator = own;
  std::vector<engine::Animator*> animators;
  GetComponentsInChildren<engine::Animator>(animators, true);
  for (engine::Animator* a : animators) {
    // The main animator may be among those found and must not be destroyed; one without an avatar
    // has nothing to hand over. Only the first that qualifies is used up, any further ones stay.
    if (a == mainAnimator.Get() || !a->avatarAsset()) continue;
    if (mainAnimator) mainAnimator->SetAvatar(a->avatarAsset());
    engine::World::Destroy(a);
    break;
  }
  UpdatePlayerStats();
  if (auto* cameras = Game::Character::CameraManager::Instance())
    if (engine::Camera* camera = cameras->RigCamera.Get()) cameraTransform = camera->gameObject();
  simpleObjectsLh = engine::Layers::NameToLayer("SimpleStaticObject");
  complexObjectsLh = engine::Layers::NameToLayer("ComplexStaticObject");
  smallDynamicLh = engine::Layers::NameToLayer("SmallDynamic");
  initialized = true;
}

// Finds the components and leaves child animators alone. The sensors, the main animator and the
// rope are searched for only when they are not set yet, so a reference that comes from the data is
// kept.
void AnimationController::InicializeWithoutDestroyChildAnimator() {
  rbody = GetComponent<engine::Rigidbody>();
  // Remembered so that ResetDrag can undo later changes.
  if (rbody) defaultDrag = rbody->drag;
  coll = GetComponent<engine::Collider>();
  human = GetComponentInParent<Human>();
  player = dynamic_cast<::Player*>(human.Get());
  // Asks for another class than player does, so the two are separate answers: one may hold without
  // the other being assumed.
  isPlayer = human && dynamic_cast<PlayerCharacter*>(human.Get()) != nullptr;
  if (!surfaceSensor) surfaceSensor = GetComponentInChildren<SurfaceSensor>(true);
  if (!mainAnimator) mainAnimator = GetComponentInChildren<engine::Animator>(true);
  if (!rope) rope = GetComponentInChildren<RopeNamespace::Rope>(true);
  capsule = dynamic_cast<engine::CapsuleCollider*>(coll.Get());
  if (capsule) {
    // Must be taken while the capsule has its full height: ScaleCapsule and the headroom check
    // both measure from it.
    originalHeight = capsule->height;
    // The same formula as in ScaleCapsule with a factor of 1, so an unscaled capsule starts at its
    // target centre and does not drift in the first steps.
    capsule->center = Up * (capsule->height * Half);
  } else {
    engine::log::Error("{} collider cannot be cast to CapsuleCollider", gameObject()->name);
  }
  HashAnimatorParameters();
  if (!climbingSensors) climbingSensors = GetComponentInChildren<ClimbingSensors>(true);
}

// ---------------------------------------------------------------- the step

bool AnimationController::IsSwimming() const { return human && human->IsSwiming; }

bool AnimationController::IsDrowningTransformer() const { return human && human->IsTransformer && human->IsDrowning; }

float AnimationController::FrameTime() const { return engine::Time::deltaTime(); }

const AttackState& AnimationController::CurrentAttack() const {
  // The fallback lets callers read Aim and the other fields without testing for null.
  return input.AttackState ? *input.AttackState : noAttack;
}

void AnimationController::Move(const Input& controllerInput) {
  if (!mainAnimator || !rbody) return;
  // A copy, since ConvertMoveInput scales the move vectors in place and the jump and friction code
  // reads them afterwards.
  input = controllerInput;
  // Before UpdateAnimState, which reads isSuperFlying to turn a jump into flight.
  if (isPlayer) SuperFlyManagement();
  UpdateAnimState();
  if (!isSuperFlying) VaultCheck();
  lookPos = input.lookPos;
  // The stages below change this copy. A velocity set on the body itself before the end of the
  // step would be overwritten by the last line.
  velocity = rbody->velocity();
  ConvertMoveInput();
  TurnTowardsCameraForward();
  ScaleCapsule();
  ApplyExtraTurnRotation();
  GroundCheck();
  SetFriction();
  // A swimmer takes this branch but is turned away by ShouldStickToGround, so he gets neither the
  // grounded nor the airborne handling.
  if (animOnGround || IsSwimming()) {
    if (ShouldStickToGround() && !isSuperFlying) HandleGroundedVelocities();
  } else if (!isSuperFlying) {
    HandleAirborneVelocities();
  }
  if (isPlayer) {
    if (enableClimbWalls && !isSuperFlying) WallClimbCheck();
    // The rope needs its own ability, or flight with the rope allowed in it. Sprinting in Fly
    // blocks it either way, while FlyAim does not.
    if ((useRope || (isSuperFlying && useRopeWhileFlying)) && !(animState == AnimState::Fly && input.sprint))
      HandleRopeStage();
  }
  UpdateAnimator();
  rbody->SetVelocity(velocity);
}

void AnimationController::UpdateAnimState() {
  switch (animState) {
    case AnimState::Move:
    case AnimState::MoveAim:
    case AnimState::Crouch:
    case AnimState::Fly:
    case AnimState::FlyAim: {
      const bool flying = animState == AnimState::Fly || animState == AnimState::FlyAim;
      // The order is the priority: death, then crouching, then aiming. Crouching and aiming
      // together give Crouch on the ground, but FlyAim in flight, where crouching is passed over.
      // With none of them the state falls back to defAnimState, so Fly lasts only while
      // defAnimState says so.
      if (input.die)
        animState = AnimState::Death;
      else if (input.crouch && !flying)
        animState = AnimState::Crouch;
      else if (CurrentAttack().Aim)
        animState = flying ? AnimState::FlyAim : AnimState::MoveAim;
      else
        animState = defAnimState;
      break;
    }
    case AnimState::Death:
      // Death ignores all other input until a reset is asked for.
      if (input.reset) animState = defAnimState;
      break;
    case AnimState::Jump:
      // Only flight ends a jump here; a landing ends it in GroundCheck.
      if (isSuperFlying) animState = AnimState::Fly;
      break;
    case AnimState::Obstacle:
    case AnimState::WallClimb:
    case AnimState::GetInOutVehicle:
      // This switch neither enters nor leaves these states; the code that runs the vault, the
      // climb or the vehicle has to end them.
      break;
  }
}

void AnimationController::ConvertMoveInput() {
  // Sprinting uses the full input and everything else a scaled one: with a multiplier of 0.5, a
  // full push forward of 1 counts as 0.5.
  if (!input.sprint) {
    input.camMove *= moveToSprintMultiplier;
    input.inputMove *= moveToSprintMultiplier;
  }
  const Vector3 local = transform()->InverseTransformDirection(input.camMove);
  // When aiming or flying slowly the character strafes: the raw axes are used and he does not turn
  // towards his direction of movement.
  if (CurrentAttack().Aim || (isSuperFlying && !input.sprint)) {
    turnAmount = 0;
    strafeAmount = input.inputMove.x;
    forwardAmount = input.inputMove.y;
  } else {
    forwardAmount = local.z;
    // In radians: 0 for straight ahead, about 1.57 for straight right and about 3.14 for straight
    // back. No input gives 0, so he does not turn.
    turnAmount = std::atan2(local.x, local.z);
    strafeAmount = local.x;
  }
}

void AnimationController::TurnTowardsCameraForward() {
  // Only for a character who is hardly moving forward or back; otherwise the move input does the
  // turning.
  if (std::abs(forwardAmount) >= 0.01f) return;
  const Vector3 look = transform()->InverseTransformPoint(lookPos);
  const float angle = std::atan2(look.x, look.z) * Rad2Deg;
  // Up to the threshold the look point may swing round freely. Beyond it the turn grows with the
  // angle: at 120 degrees and an autoTurnSpeed of 2 it adds 120 * 2 * 0.001 = 0.24, which at 180
  // degrees per second turns him by about 43 degrees per second.
  if (std::abs(angle) > advancedSettings.autoTurnThresholdAngle)
    turnAmount += angle * advancedSettings.autoTurnSpeed * 0.001f;
}

void AnimationController::ScaleCapsule() {
  engine::CapsuleCollider* c = capsule.Get();
  if (!c) return;
  float factor = 1;
  // Crouching in the air keeps the full height.
  if (animState == AnimState::Crouch && animOnGround)
    factor = advancedSettings.crouchHeightFactor;
  else if (animState == AnimState::Fly || animState == AnimState::FlyAim)
    factor = advancedSettings.FlyHeightFactor;
  // Measured from the original height and not the current one, or the factor would be applied
  // again in each step. With a height of 2, crouching at 0.6 gives 1.2 and flying at 1.2 gives
  // 2.4.
  const float target = factor * originalHeight;
  if (std::abs(c->height - target) > 0.01f)
    c->height = math::MoveTowards(c->height, target, CapsuleHeightRate * FrameTime());
  // The centre follows the height at a rate of its own, so the two may arrive at different times.
  c->center = math::MoveTowards(c->center, Up * (originalHeight * factor * Half), CapsuleCenterRate * FrameTime());
}

void AnimationController::ApplyExtraTurnRotation() {
  if (!CanRotate()) return;
  // Half a forward amount with the defaults 180 and 360 gives 270. The turn amount is in radians,
  // so standing and pushing straight right turns by 180 * 1.57, about 283 degrees per second.
  const float speed = math::Lerp(advancedSettings.stationaryTurnSpeed, advancedSettings.movingTurnSpeed, forwardAmount);
  transform()->Rotate(Up, speed * turnAmount * FrameTime(), engine::Space::World);
}

bool AnimationController::CanRotate() const {
  // The aiming states are left out because they turn towards the look point instead; MoveAim does
  // so in OnAnimatorMove.
  return animState == AnimState::Move || animState == AnimState::Crouch || animState == AnimState::Fly;
}

bool AnimationController::ShouldStickToGround() const {
  // Decides two things: whether GroundCheck pulls the body down to the surface, and whether Move
  // runs the grounded velocities, which hold the jump. A state excluded here therefore cannot
  // start a jump from the ground.
  return animState != AnimState::Jump && animState != AnimState::WallClimb && animState != AnimState::Fly &&
         animState != AnimState::FlyAim && !ropeIsActive && !IsSwimming();
}

void AnimationController::GroundCheck() {
  // A vault keeps its gravity and ground flag as they are until it is over.
  if (animState == AnimState::Obstacle) return;
  const bool swimming = IsSwimming();
  if (swimming && !ropeIsActive) {
    rbody->useGravity = false;
    animState = AnimState::Move;
  }
  previousIsAnimOnGround = animOnGround;
  bool resample = true;
  // A take-off starts at jumpPower, above this limit, so the sensor, which may still see the
  // ground, is not asked until the rise has slowed.
  if (velocity.y < jumpPower * Half) {
    animOnGround = false;
    // Gravity is on unless the sensor finds ground further down, so walking off an edge starts a
    // fall without any extra case.
    if (!isSuperFlying && !swimming) rbody->useGravity = true;
  } else if (isSuperFlying) {
    animOnGround = false;
  } else {
    // Still rising from a jump: a take-off is not a landing.
    resample = false;
  }
  if (resample) {
    SurfaceSensor* sensor = surfaceSensor.Get();
    // Without a sensor the character counts as airborne.
    animOnGround = sensor && sensor->AboveGround();
    if (animOnGround) {
      if (ShouldStickToGround() && !isSuperFlying) {
        const Vector3 pos = rbody->position();
        const Vector3 groundEnd(pos.x, sensor->CurrGroundSurfaceHeight(), pos.z);
        const Vector3 forward = transform()->forward();
        // The pull is skipped while he moves up and when something on the ground layers stands
        // close ahead.
        if (velocity.y <= 0 &&
            !engine::Physics::Raycast(pos, forward, GroundProbeLength, advancedSettings.GroundLayerMask)) {
          // The pull keeps pace with the forward speed, so he stays on a slope when running down
          // it; 0.1 is the least, for one who stands still or moves backwards.
          float speed = std::max(math::Dot(velocity, forward), 0.1f);
          if (std::abs(pos.y - groundEnd.y) > 0.2f) speed = std::max(speed, advancedSettings.groundStickyEffect);
          rbody->SetPosition(
              math::MoveTowards(pos, groundEnd, speed * FrameTime() * advancedSettings.groundStickyEffect));
          // Keeps the heading and drops any pitch or roll left from the air.
          const float yaw = math::EulerAngles(transform()->rotation()).y;
          rbody->SetRotation(math::Euler(0, yaw, 0));
        }
        SetGliding(false);
        rbody->useGravity = false;
      }
      // Comes after the pull, for which a jump does not qualify. In the step he lands in, gravity
      // is therefore still on; the next step on the ground switches it off.
      if (animState == AnimState::Jump) animState = defAnimState;
    }
    // Renewed while he is in the air, so after a landing it holds the last airborne moment, from
    // which CanJump measures its delay.
    if (!animOnGround) lastAirTime = engine::Time::time();
  }
  if (!previousIsAnimOnGround && animOnGround && !isSuperFlying && onFallImpactCallback) {
    // Reports the sampled velocity, as the contact may already have stopped the body. It is in the
    // character's local space.
    onFallImpactCallback(prevFallVelocity);
    velocity.x = 0;
    velocity.z = 0;
  }
  // Sampled after the landing test, so the callback gets a value from before this step.
  // FixedUpdate does the counting, and the sample is taken in the first Move that finds enough
  // steps.
  if (fuCounts >= FallVelocitySamplePeriod) {
    prevFallVelocity = transform()->InverseTransformDirection(velocity);
    fuCounts = 0;
  }
}

void AnimationController::SetFriction() {
  if (!coll) return;
  const bool still = math::SqrMagnitude(input.camMove) == 0;
  // High friction holds a standing character in place on a slope; any movement or flight needs the
  // frictionless material, or he would catch on walls and ground.
  if (animOnGround && !isSuperFlying && still) {
    coll->material = advancedSettings.highFrictionMaterial;
  } else {
    coll->material = advancedSettings.zeroFrictionMaterial;
    rbody->constraints = engine::RigidbodyConstraints::FreezeRotationX | engine::RigidbodyConstraints::FreezeRotationZ;
  }
}

void AnimationController::HandleGroundedVelocities() {
  // Gravity is off on the ground, so a leftover vertical speed would carry him on.
  velocity.y = 0;
  // With input the horizontal speed is left alone, because OnAnimatorMove sets it from the
  // animation.
  if (math::SqrMagnitude(input.camMove) == 0) {
    velocity.x = 0;
    velocity.z = 0;
  }
  if (input.jump && CanJump()) {
    JumpEvent();
    // Cleared at once, so the later stages of this step already treat him as airborne.
    animOnGround = false;
    animState = AnimState::Jump;
    // The input is already scaled, so whether he sprints decides how far the jump carries. The
    // vertical part is replaced right after.
    velocity = input.camMove * airSpeed;
    velocity.y = jumpPower;
  }
  if (engine::SceneObject* model = characterModel.Get())
    model->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

bool AnimationController::CanJump() const {
  // With a delay of 0.25 and the last airborne moment at 10.0, a jump is possible only after
  // 10.25.
  if (!(engine::Time::time() > lastAirTime + advancedSettings.jumpRepeatDelayTime)) return false;
  // The base layer has to be in its "Grounded" state, so the physics may report ground before a
  // jump is allowed.
  if (!mainAnimator || !mainAnimator->GetCurrentAnimatorStateInfo(BaseLayer).IsName("Grounded")) return false;
  if (coll) {
    const Vector3 origin(transform()->position().x, coll->bounds().max().y, transform()->position().z);
    // Starts a little under the collider's top, so that a ceiling touching the head still lies
    // ahead of the ray. Without a collider the headroom is not tested.
    const Vector3 from = origin - transform()->up() * 0.2f;
    if (engine::Physics::Raycast(from, Up, HeadroomProbeLength, advancedSettings.GroundLayerMask)) return false;
  }
  // Aiming and crouching rule out a jump.
  return animState == AnimState::Move || animState == AnimState::Jump || animState == AnimState::WallClimb ||
         animState == AnimState::GetInOutVehicle;
}

// ---------------------------------------------------------------- engine callbacks

void AnimationController::FixedUpdate() {
  // GroundCheck uses this count up and sets it back to 0.
  ++fuCounts;
  if (useSuperFly) FlyInputsCooldownTick();
  // The first step back on the ground levels the hero once; the edge is kept until he leaves it.
  if (animOnGround && !landingLevelled) {
    landingLevelled = true;
    if (::Player* p = player.Get()) p->ResetRotation();
  } else if (!animOnGround) {
    landingLevelled = false;
  }
}

void AnimationController::OnAnimatorMove() {
  engine::Animator* anim = mainAnimator.Get();
  // While he gets in or out of a vehicle, the animation's motion is not applied to the body here.
  if (!anim || !rbody || isGetinOutState) return;
  const Vector3 lookDelta = transform()->InverseTransformPoint(lookPos);
  const float dt = FrameTime();
  if (animState == AnimState::WallClimb) {
    ClimbingMotion();
  } else if (animState == AnimState::Obstacle) {
    VaultMotion();
  } else if (animState == AnimState::MoveAim) {
    // The look point is in local space, so this is the angle still to turn: 0 when he faces it, 90
    // when it is to his right.
    float yaw = std::atan2(lookDelta.x, lookDelta.z) * Rad2Deg;
    // Turns by a share of the remaining angle: at 0.02 s the share is 0.2, so 30 degrees off gives
    // a turn of 6 degrees.
    if (input.smoothAimRotation) yaw *= dt * 10;
    transform()->Rotate(Up, yaw, engine::Space::World);
    rbody->SetRotation(transform()->rotation());
  }
  if (isSuperFlying) {
    SuperFlyMovement(lookDelta);
  } else if (animState != AnimState::WallClimb && animState != AnimState::Obstacle) {
    rbody->SetRotation(anim->rootRotation());
    // In the air the body keeps the velocity that Move gave it. The test of dt avoids a division
    // by zero while time stands still.
    if ((animOnGround || IsSwimming()) && dt > 0) {
      // The distance the animation covered becomes a speed: 0.06 in 0.02 s with a multiplier of 1
      // gives 3 units per second.
      Vector3 v = anim->deltaPosition() * moveSpeedMultiplier / dt;
      v.y = 0;
      rbody->SetVelocity(v);
    }
  }
  // Reloading clears isAiming while the state itself stays in aim.
  isAiming = (animState == AnimState::MoveAim || animState == AnimState::FlyAim) &&
             CurrentAttack().RangedAttackState != RangedAttackState::Recharge;
}

// ---------------------------------------------------------------- queries and reset

bool AnimationController::CanShootInCurrentState() const {
  // The rope and the climb come first, so they forbid shooting even in flight or on the ground.
  if (ropeIsActive || animState == AnimState::WallClimb) return false;
  return isSuperFlying || IsSwimming() || animOnGround;
}

bool AnimationController::NeedSpeedCheckInCurrentState() const {
  return !useSuperFly && !useSuperheroLandings && !useRope && animOnGround && isGetinOutState;
}

bool AnimationController::NeedCollisionCheckInCurrentState() const {
  if (ropeIsActive || gliding) return false;
  return !(isSuperFlying && rdCollInvulOnFly);
}

engine::Transform* AnimationController::LookTarget() const {
  engine::SceneObject* o = lookTarget.Get();
  return o ? o->transform() : nullptr;
}

void AnimationController::SetLookTarget(engine::Transform* t) { lookTarget = t ? t->gameObject() : nullptr; }

void AnimationController::PreventStandingInLowHeadroom() {
  if (input.crouch || !capsule || !rbody) return;
  // Narrower than the capsule, so a wall at his side is not taken for a ceiling.
  const float r = capsule->radius * Half;
  engine::RaycastHit hit;
  // Measured with the original height, since the question is whether he could stand up: with a
  // height of 2 and r at 0.15, the sphere's centre goes from 0.15 up to 2. UpdateAnimState drops
  // Crouch again when the button is not held, so this must be called after it in each step that
  // should keep him down.
  if (engine::Physics::SphereCast(rbody->position() + Up * r, r, Up, hit, originalHeight - r))
    animState = AnimState::Crouch;
}

void AnimationController::ResetDrag() {
  if (engine::Rigidbody* body = rbody.Get()) body->drag = defaultDrag;
}

void AnimationController::Reset() {
  // A knock-down or a resurrection in the middle of a vault: the vault never ends
  // by itself, and the hero must not get up without his collider and gravity.
  if (startClimbEvent || animState == AnimState::Obstacle) {
    startClimbEvent = false;
    if (coll) coll->SetEnabled(true);
    if (rbody) rbody->useGravity = true;
  }
  // The flight's stop is skipped here, but the knock-down immunity it took is the
  // hero's for good unless it is handed back.
  if (isSuperFlying) ReleaseFlightInvulnerabilities();
  if (mainAnimator) mainAnimator->StopPlayback();
  // Written through the pointer, so whoever shares this attack state stops aiming too.
  if (input.AttackState) input.AttackState->Aim = false;
  input.crouch = false;
  input.die = false;
  input.jump = false;
  input.shootRope = false;
  // Taken as standing, so the Move below sees no landing and does not report a fall.
  animOnGround = true;
  animState = defAnimState;
  // Only a wall climb in progress needs the camera put back to its default.
  if (hasWall)
    if (auto* cameras = Game::Character::CameraManager::Instance())
      if (auto* mode = cameras->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
  hasWall = false;
  forwardAmount = turnAmount = strafeAmount = 0;
  velocity = Vector3(0);
  prevFallVelocity = Vector3(0);
  // GroundCheck asks the sensor again, so it has to agree with the flag set above.
  if (SurfaceSensor* sensor = surfaceSensor.Get()) sensor->SetAboveGround(true);
  defAnimState = AnimState::Move;
  isSuperFlying = false;
  // Runs a whole step at once, so that the state, capsule, friction and animator follow the
  // cleared values without waiting for the next input.
  Move(input);
}
