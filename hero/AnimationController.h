#pragma once
// The hero's locomotion controller: turns a one-step movement command into
// rigid-body motion and animator parameters. One class, in files by concern:
//   AnimationController.cpp          set-up, the step, ground, turning, capsule,
//                                    friction, grounded motion, root motion, reset
//   AnimationControllerAirborne.cpp  motion in the air
//   AnimationControllerAnimator.cpp  animator parameters, melee and smash,
//                                    look-at, vehicle hooks, animation events
//   AnimationControllerFlight.cpp    glide and super-flight
//   AnimationControllerClimb.cpp     vault and wall climb
// The rope adds its own file beside these.
//
// Per physics step: the owner's fixed update calls Move (which writes the
// animator parameters and the body's velocity); the animator, evaluated in the
// fixed step, hands its root motion to OnAnimatorMove, which sets the body's
// velocity and rotation; then the physics step moves the body.
#include <functional>
#include <vector>

#include "core/Multicast.h"
#include "engine/anim/Animator.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Queries.h"
#include "hero/AdvancedSettings.h"
#include "hero/AnimState.h"
#include "hero/AttackState.h"
#include "hero/CharacterControllerInput.h"
#include "hero/ObstacleHelper.h"
#include "ui/VehicleType.h"

namespace engine {
class CapsuleCollider;
class Collider;
class Rigidbody;
class SceneObject;
}  // namespace engine
class ClimbingSensors;
class Human;
class Player;
class SurfaceSensor;
namespace RopeNamespace {
class Rope;
}

class AnimationController : public engine::Behaviour,
                            public engine::IAnimatorMoveHandler,
                            public engine::IAnimatorIKHandler {
 public:
  using Input = Game::Character::CharacterController::Input;
  using JumpDelegate = Multicast<>;
  using OnFallImpact = std::function<void(const engine::Vector3&)>;
  using SuperFlyDelegate = std::function<void()>;

  static constexpr float ExitTimeMultipler = 0.7f;
  static constexpr float Half = 0.5f;
  static constexpr int BaseLayer = 0;
  static constexpr float MaxmaxHeightObstacle = 3.0f;
  // Fixed by the game's rules: the capsule grows and shrinks at this rate.
  static constexpr float CapsuleHeightRate = 4.0f;
  static constexpr float CapsuleCenterRate = 2.0f;
  static constexpr float GroundProbeLength = 0.7f;
  static constexpr float HeadroomProbeLength = 0.7f;
  static constexpr float SmashProbeLength = 4.0f;
  static constexpr int FallVelocitySamplePeriod = 5;
  // The animator states of the wall climb carry this tag.
  static constexpr const char* ClimbStateTag = "Wall";

  // Tuning, in data order.
  float moveToSprintMultiplier = 0.8f;
  float moveSpeedMultiplier = 1;
  float animSpeedMultiplier = 1;
  float jumpPower = 12;
  float airSpeed = 6;
  float airControl = 2;
  float gravityMultiplier = 1;
  bool useGravityMults = false;
  float jumpGravityMultiplier = 1;
  float fallGravityMultiplier = 1;
  float maxFallSpeed = 110;
  float jumpToFallSpeed = 3;
  float fallToGlideSpeed = 10;
  float minHeightForGlide = 5;
  // The glide's brake: the downward speed it eases toward (m/s; 0 leaves the fall to gravity)
  // and how hard it brakes (m/s per second, against gravity).
  float glideFallSpeed = 0;
  float glideBrake = 20;
  float maxGlideAngle = 45;
  float superheroAirSpeed = 5;
  float superheroFastAirSpeed = 10;
  float superFlyDefaultSpeed = 10;
  float superFlyDefaultSprintSpeed = 30;
  float maxAngleNearTheGround = 5;
  float flyRotationLerpMult = 10;
  bool rdExpInvulOnFly = false;
  bool rdCollInvulOnFly = false;
  float maxHigh = 100;
  float overHighDamagePerTic = 25;
  std::vector<engine::Ref<engine::SceneObject>> flyInputs;  // the two fly buttons
  engine::Ref<engine::SceneObject> SprintButton;                  // HUD links the character set-up hands over
  std::vector<engine::Ref<engine::SceneObject>> ShootRopeButtons;
  float flyInputsCd = 1;
  float climbingSpeed = 2;
  float climbingForwardSpeed = 3;
  float jumpOffTheWallForce = 500;
  float climbDotParameter = 0.5f;
  ::AdvancedSettings advancedSettings;
  engine::LayerMask obstaclesLayerMask;
  bool useIkLook = true;
  bool debugLog = false;
  engine::Ref<engine::SceneObject> smashPrefab;
  engine::Vector3 smashOffset{0, 0, 1};
  engine::Ref<engine::SceneObject> characterModel;
  engine::Vector3 targetOffset{0, 1, 0};
  engine::Vector3 verticalCapsule{0, 1, 0};
  engine::Vector3 horizontalCapsule{0, 0.55f, 0};
  engine::Ref<SurfaceSensor> surfaceSensor;
  engine::Ref<engine::Animator> mainAnimator;
  engine::Ref<ClimbingSensors> climbingSensors;
  // Power switches, set by the ability items.
  bool useSuperFly = false;
  bool useRope = false;
  bool useRopeWhileFlying = false;
  bool useSuperheroLandings = false;
  bool enableClimbWalls = false;
  bool keepFlyingAfterRagdoll = true;

  // Hooks.
  void FixedUpdate() override;
  void OnAnimatorMove() override;
  void OnAnimatorIK(int layer) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

  // Set-up: once, by the hero's initializer, before the weapon holder and the entity.
  void Initialization();
  // The component part alone.
  void InicializeWithoutDestroyChildAnimator();

  // One physics step.
  void Move(const Input& controllerInput);
  // Back to standing on the ground, from any state.
  void Reset();
  // The body's drag back to what the template gave it (flight changes it).
  void ResetDrag();
  // Re-reads the hero's upgradeable stats: flight speeds and melee speed.
  void UpdatePlayerStats();
  void SetCollisionInvulStatus(bool status);
  void SetExplosionInvulStatus(bool status);
  void SetCapsuleToVertical();
  void SetCapsuleToHorizontal();
  void ResetCollisionNormal();

  // Vehicle hooks and animation events.
  void GetInOutVehicle(VehicleType vehicleType, bool isGettingIn, bool force, bool isLeft, bool jump, bool jumpInAir);
  // The instant entry: the get-in state of the kind without the walk.
  void SetGetInTrigger(VehicleType vehicleType);
  void StartInCar(VehicleType vehicleType, bool force, bool driverDead);
  void NotAnimatedGetInOutVehicle(bool on, engine::SceneObject* hidedObject);
  void ExitAnimStart();
  void ExitAnimEnd();
  void ExitAnimEndDelay(float delay);
  void Smash();
  void StartTweak();
  void ClimbStart();
  void ClimbEnd();

  // Queries.
  engine::Animator* MainAnimator() const { return mainAnimator.Get(); }
  SurfaceSensor* GetSurfaceSensor() const { return surfaceSensor.Get(); }
  bool AnimOnGround() const { return animOnGround; }
  AnimState CurAnimState() const { return animState; }
  AnimState DefAnimState() const { return defAnimState; }
  bool IsGettingInOrOut() const { return isGetinOutState; }
  bool IsWallClimbing() const { return animState == AnimState::WallClimb; }
  bool IsRopeFlying() const { return ropeIsActive; }
  bool IsGliding() const { return gliding; }
  bool IsSuperFlying() const { return isSuperFlying; }
  bool HasWall() const { return hasWall; }
  // Switches the camera's configuration to "WallClimb" and back.
  void SetHasWall(bool on);
  bool FlyNearWalls() const { return flyNearWalls; }
  bool CanClimb() const;
  const Obstacle& LastObstacle() const { return obstacle; }
  bool Tweening() const { return tweening; }
  const engine::Vector3& WallNormal() const { return wallNormal; }
  const engine::Vector3& CollisionNormal() const { return collisionNormal; }
  bool UseSuperFly() const { return useSuperFly; }
  void SetUseSuperFly(bool on) { useSuperFly = on; }
  bool EnableClimbWalls() const { return enableClimbWalls; }
  void SetEnableClimbWalls(bool on) { enableClimbWalls = on; }
  bool KeepFlyingAfterRagdoll() const { return keepFlyingAfterRagdoll; }
  float MaxHigh() const { return maxHigh; }
  float OverHighDamagePerTic() const { return overHighDamagePerTic; }
  float ClimbingSpeed() const { return climbingSpeed; }
  void SetClimbingSpeed(float s) { climbingSpeed = s; }
  const std::vector<engine::Ref<engine::SceneObject>>& FlyInputs() const { return flyInputs; }
  void SetFlyInputs(std::vector<engine::Ref<engine::SceneObject>> buttons) { flyInputs = std::move(buttons); }
  float SuperFlySpeed() const { return superFlySpeed; }
  float SuperFlyBackwardsSpeed() const { return superFlyBackwardsSpeed; }
  float SuperFlyStrafeSpeed() const { return superFlyStrafeSpeed; }
  float SuperFlySprintSpeed() const { return superFlySprintSpeed; }
  bool CanStartSuperFly() const { return animState != AnimState::WallClimb && !ropeIsActive; }
  bool CanShootInCurrentState() const;
  bool NeedSpeedCheckInCurrentState() const;
  bool NeedCollisionCheckInCurrentState() const;
  bool CanRotate() const;
  bool CanJump() const;
  static bool LayerInLayerMask(int layer, engine::LayerMask mask) { return mask.Contains(layer); }
  void PreventStandingInLowHeadroom();
  engine::LayerMask ObstaclesLayerMask() const { return obstaclesLayerMask; }
  const engine::Vector3& Velocity() const { return velocity; }
  float GetForwardAmount() const { return forwardAmount; }
  float GetTurnAmount() const { return turnAmount; }
  float GetStrafeAmount() const { return strafeAmount; }
  bool IsAming() const { return isAiming; }
  engine::Vector2 SpeedMults() const { return {moveSpeedMultiplier, animSpeedMultiplier}; }
  void SetSpeedMults(const engine::Vector2& m) {
    moveSpeedMultiplier = m.x;
    animSpeedMultiplier = m.y;
  }
  float AirSpeed() const { return airSpeed; }
  void SetAirSpeed(float s) { airSpeed = s; }
  bool TweakStart() const { return tweakStart; }
  void SetTweakStart(bool on) { tweakStart = on; }
  bool UseIkLook() const { return useIkLook; }
  void SetUseIkLook(bool on) { useIkLook = on; }
  engine::Transform* LookTarget() const;
  void SetLookTarget(engine::Transform* t);
  engine::SceneObject* CharacterModel() const { return characterModel.Get(); }
  float OriginalHeight() const { return originalHeight; }

  // ---------------------------------------------------------------- the rope
  // (AnimationControllerRope.cpp). What the rope hits decides the action: a
  // climbable wall pulls the hero onto it, a draggable object is yanked toward
  // him, anything else is a miss.
  engine::LayerMask wallsLayerMask;
  engine::LayerMask dragLayerMask;
  engine::LayerMask doNotShootThroughThisLayerMask;
  float maxRopeXzDistance = 100;  // horizontal reach at any elevation
  float ropeStartForce = 1000;    // impulse at lift-off
  float ropeForce = 800;          // pull during the flight
  float flyStartDelay = 0.4f;
  float dragDelay = 0.5f;
  float dragVerticalSpeedComponent = 5;
  float ropeExpandTime = 0.2f;
  float ropeStraighteningTime = 0.2f;
  float cooldownTime = 1;
  float staminaCost = 0;
  engine::Ref<RopeNamespace::Rope> rope;
  // Wired by the hero's set-up with the on-screen controls; empty until then.
  std::vector<engine::Ref<engine::SceneObject>> shootRopeButtons;
  engine::Ref<engine::SceneObject> sprintButton;

  // Where the rope hit: the flight's or the drag's target.
  struct RopeTarget {
    engine::Vector3 point{0, 0, 0};
    engine::Vector3 normal{0, 0, 0};
    engine::Ref<engine::Collider> collider;
  };

  // Back to Default and shoot again (for animation events).
  void RopeFlyReshoot();
  // How hard a drag pulls from this far: grows to 24 at 50 m, 8 at 10 m, and falls beyond 50 m.
  static float ForceScale(float distance);
  // The aim ray's length for a direction whose dot with up is upDot: the
  // horizontal reach is maxXz at any elevation, and never past farClip.
  static float RopeRayLength(float maxXz, float upDot, float farClip);
  void Push(engine::Rigidbody* r, float directionMultiplier, float upMultiplier, const engine::Vector3& offset);
  void PushRight(engine::Rigidbody* r, float directionMultiplier, float upMultiplier, float rightMultiplier,
                 const engine::Vector3& offset);
  bool RopeAnimationsFinished() const;
  RopeNamespace::Rope* Rope() const { return rope.Get(); }
  bool UseRope() const { return useRope; }
  void SetUseRope(bool on) { useRope = on; }
  void SetUseRopeWhileFlying(bool on) { useRopeWhileFlying = on; }
  RopeShootState RopeState() const { return ropeState; }
  const RopeTarget& CurrentRopeTarget() const { return target; }
  bool FlyCameraEnabled() const { return flyCameraEnabled; }
  engine::Vector3 TargetDirection() const;
  float TargetDistance() const;

  // Events.
  JumpDelegate JumpEvent;
  const OnFallImpact& OnFallImpactCallback() const { return onFallImpactCallback; }
  void SetOnFallImpactCallback(OnFallImpact f) { onFallImpactCallback = std::move(f); }
  const SuperFlyDelegate& StartSuperFlyEvent() const { return startSuperFlyEvent; }
  void SetStartSuperFlyEvent(SuperFlyDelegate f) { startSuperFlyEvent = std::move(f); }
  const SuperFlyDelegate& StopSuperFlyEvent() const { return stopSuperFlyEvent; }
  void SetStopSuperFlyEvent(SuperFlyDelegate f) { stopSuperFlyEvent = std::move(f); }

 private:
  // The step, in its order (AnimationController.cpp).
  void UpdateAnimState();
  void ConvertMoveInput();
  void TurnTowardsCameraForward();
  void ScaleCapsule();
  void ApplyExtraTurnRotation();
  void GroundCheck();
  void SetFriction();
  void HandleGroundedVelocities();
  bool ShouldStickToGround() const;
  bool IsSwimming() const;
  bool IsDrowningTransformer() const;
  float FrameTime() const;
  // In the air (AnimationControllerAirborne.cpp).
  void HandleAirborneVelocities();
  // Glide and super-flight (AnimationControllerFlight.cpp).
  bool EnoughHeightForGlide();
  void SetGliding(bool on);
  void SuperFlyManagement();
  void StartSuperFly();
  void StopSuperFly();
  void ReleaseFlightInvulnerabilities();
  bool ToggleFlyInputs();
  void FlyInputsCooldownTick();
  void SuperFlyMovement(const engine::Vector3& lookDelta);
  bool IsStaticLayer(int layer) const;
  // Vault and wall climb (AnimationControllerClimb.cpp).
  void VaultCheck();
  void VaultMotion();
  void WallClimbCheck();
  void WallSensorStep();
  void ClimbingMotion();
  void JumpOffTheWall();
  bool IsClimbAngle(const engine::Vector3& normal) const;
  // The animator side (AnimationControllerAnimator.cpp).
  void HashAnimatorParameters();
  void UpdateAnimator();
  void UpdateMelee(const AttackState& attack);
  const AttackState& CurrentAttack() const;

  // The rope stage and its steps (AnimationControllerRope.cpp).
  // The rope's tests put the hero into the air states the other moves own.
  friend struct RopeStageProbe;
  void HandleRopeStage();
  // A wall met while flying on the rope ends the flight there.
  void RopeFlightContact(const engine::Collision& collision);
  void UpdateRopeButtons();
  void ShootRope();
  void BeginRopeFlyStage();
  void BeginDragStage();
  void RopeFlyStart();
  void RopeFlying();
  void RopeFlyFinish();
  void RopeFlyCancel();
  void Drag();
  void EndRopeAction();
  void LeaveWallForRope();
  bool RopeClimbAngle(const engine::Vector3& normal) const;
  void SpendRopeStamina();
  void RopeShootSound();
  double cooldownStartTime = -1.0e9;
  double ropeStartTime = 0;
  float activateTimer = 0;
  RopeTarget target;
  engine::Vector3 movingTargetOffset{0, 0, 0};
  std::vector<engine::RaycastHit> ropeHits;
  bool ropeArrivedOnWall = false;

  // Links found at set-up.
  engine::Ref<engine::Rigidbody> rbody;
  engine::Ref<engine::Collider> coll;
  engine::Ref<engine::CapsuleCollider> capsule;
  engine::Ref<Human> human;
  engine::Ref<::Player> player;
  bool isPlayer = false;
  bool initialized = false;
  engine::Ref<engine::SceneObject> cameraTransform;
  int simpleObjectsLh = -1, complexObjectsLh = -1, smallDynamicLh = -1;

  // Step state.
  Input input;
  AttackState noAttack;
  float forwardAmount = 0, turnAmount = 0, strafeAmount = 0;
  float turnAnimMult = 1;
  engine::Vector3 lookPos{0, 0, 0};
  engine::Vector3 velocity{0, 0, 0};
  AnimState animState = AnimState::Move;
  AnimState defAnimState = AnimState::Move;
  bool animOnGround = true;
  bool previousIsAnimOnGround = true;
  double lastAirTime = 0;
  engine::Vector3 prevFallVelocity{0, 0, 0};
  int fuCounts = 0;
  float originalHeight = 0;
  float defaultDrag = 0;
  bool isAiming = false;
  bool meleePerformed = false;
  bool isGetinOutState = false;
  bool tweakStart = false;
  float meleeWeaponAttackSpeedMultipler = 1;
  float fistsAttackSpeedMultipler = 1;
  engine::Ref<engine::SceneObject> lookTarget;
  OnFallImpact onFallImpactCallback;
  SuperFlyDelegate startSuperFlyEvent, stopSuperFlyEvent;
  std::vector<engine::RaycastHit> rayHits;

  // Read by the core and the animator side; driven by the later moves.
  bool isSuperFlying = false;
  bool gliding = false;
  bool flyCameraEnabled = false;
  bool flyNearWalls = false;
  bool hasWall = false;
  bool ropeIsActive = false;
  RopeShootState ropeState = RopeShootState::Default;
  bool climbTrigger = false;
  int climbTriggerHash = 0;

  // Glide and super-flight.
  float superFlySpeed = 10, superFlyBackwardsSpeed = 5, superFlyStrafeSpeed = 5, superFlySprintSpeed = 30;
  double flyInputsCDstart = -1000;
  engine::Vector3 collisionNormal{0, 0, 0};
  bool resetNearWalls = false;
  // What the flight's start switched on, so that its stop (or a reset) switches off exactly that.
  bool collInvulApplied = false, expInvulApplied = false;

  // Vault and wall climb.
  Obstacle obstacle;
  engine::Vector3 obstacleVelocity{0, 0, 0};
  float climbVelocity = 1;
  bool startClimbEvent = false;
  engine::Vector3 wallNormal{0, 0, 0};
  bool tweening = false;
  bool reverseTurn = false;
  bool shouldClimbToTop = false;
  bool landingLevelled = true;

  // Animator parameter hashes.
  struct Hashes {
    int Forward, Turn, Crouch, OnGround, Jump, JumpLeg, Strafe, StrafeDir, Sprint, Reset, Die, ClimbLow, ClimbMedium,
        ClimbHigh, DoMelee, Melee, MeleeWeaponType, MeleeWeaponAttackSpeed, DoSmash, RangedWeaponType,
        RangedWeaponShoot, RangedWeaponRecharge, GetIn, GetOut, StartInCar, JumpOut, ForceGet, DeadInCar,
        CharacterLeftFromVehicle, VehicleType, IsMoving, NearWall, IsOnWater, ShootRopeFly, ShootRopeDrag, RopeFail,
        Flying, UseSuperheroLandings, Gliding, IsFlying, GroundedSpeedMultiplier;
    int Grounded;  // the base layer's ground state
  } hash{};
};
