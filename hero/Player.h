#pragma once
// The controlled superhero. Every physics step it reads the input hub's slots,
// runs the move-state machine, picks the camera configuration of a new state,
// and hands exactly one movement command to its locomotion controller.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Multicast.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"
#include "engine/routine/Routine.h"
#include "hero/CharacterControllerInput.h"
#include "hero/HeroVehicle.h"
#include "hero/Human.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"

namespace engine {
class AudioSource;
class Collider;
struct Collision;
class NavMeshAgent;
class Rigidbody;
class SceneObject;
}  // namespace engine
namespace Game::Character::Input {
class InputManager;
}
class CameraMode;
class DontGoThroughThings;
class PlayerInteractionsManager;
class WeaponHolder;

class Player : public Human, public PlayerCharacter {
 public:
  using PlayerEnableDisableDelegate = Multicast<>;
  using PlayerGetInOutVehicle = Multicast<bool>;

  enum class MoveState : std::int32_t {
    Default = 0,
    Aim = 1,
    Crouch = 2,
    Sprint = 3,
    Fly = 4,
    FlySprint = 5,
    FlyAim = 6
  };

  struct Inputs {
    bool crouch = false;
    engine::Vector2 moveInput{0, 0};  // x strafe, y forward
    bool sprint = false;
    bool reset = false;
    bool jump = false;
    bool shootRope = false;
    bool fly = false;
  };

  static constexpr float FallVelocityTreshhold = 10.0f;
  static constexpr float MoveToCarTimeout = 10.0f;
  static constexpr float BlocketMoveToCarSpeed = 7.0f;
  static constexpr float StaminaRefillDelayTimeout = 1.5f;
  static constexpr float RangeToStop = 15.0f;
  static constexpr float DistanceForDoor = 0.5f;
  // A fly press toggles flight at most once in this much game time.
  static constexpr float FlyToggleInterval = 0.3f;
  static constexpr float LookDistance = 100.0f;
  // Landing speeds are squared past the threshold and scaled by the body's mass over this.
  static constexpr float FallDamageMassDivisor = 75.0f;
  // Below this share of the maximum the stamina warning sounds and the bar blinks.
  static constexpr float LowStaminaShare = 0.15f;
  // Sprinting blocks the refill only while the stick is pushed at least this far.
  static constexpr float RefillForwardLimit = 0.5f;
  // A level's first seconds shake the camera on no landing: the hero is being put down.
  static constexpr float FallShakeDelay = 5.0f;
  static constexpr float SuperLandingShakeDelay = 2.0f;
  static constexpr const char* RespawnPointName = "Respawn Point";

  static inline int smallDynamicLayerNumber = -1;

  // Fields, in data order.
  bool WalkByDefault = false;
  bool MoveToCar = false;
  engine::Ref<engine::SceneObject> CarToMove;
  float MoveToCarTimer = 0;
  engine::LayerMask BlockedLayerMask;
  StatsManager stats;                                   // the upgradeable stats and the stamina
  engine::Ref<engine::AudioSource> StaminaAduioSource;  // the low-stamina warning
  float StaminaPerSprint = 0.4f;
  float StaminaPerFlySprint = 0.4f;
  float StaminaPerSwim = 0.4f;
  float StaminaPerJump = 5;
  float StaminaRefillDelay = 1.5f;
  bool UseSuperLandingExplosion = false;
  engine::Ref<engine::SceneObject> LandingExplosionPrefab;
  engine::Vector3 LandingExplosionOffset{0, 0.03f, 0};
  float TriggerSpeed = 5;
  engine::Vector3 TriggerSpeedMults{0, 1, 0};
  engine::Ref<engine::SceneObject> DriverStatusPrefab;
  std::vector<engine::AudioClipRef> FlySounds;

  PlayerEnableDisableDelegate PlayerDisableEvent;
  PlayerEnableDisableDelegate PlayerEnableEvent;
  PlayerGetInOutVehicle PlayerGetInOutVehicleEvent;

  // Hooks.
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  // Set-up, once, after the locomotion controller and the weapon holder.
  void Initialization(bool setUpHealth) override;
  // The hero's initializer order: locomotion controller, weapon holder, this
  // entity, surface sensor, then the camera target. A scene without a player
  // manager gets it from the hero's own start.
  void SetUpHero();
  bool Initialized() const { return initialized_; }

  // Stamina, water and the wind of flight, inside the physics step.
  void ProceedStamina();
  void ChangeStaminaForJump();
  bool CheckSwiming();
  bool CheckDrowning();
  void Swim() override;
  void Footsteps() override;

  // Landings: one of the two is the locomotion controller's fall-impact callback.
  void OnFallImpact(const engine::Vector3& velocityVector);
  void OnFallImpactSuperhero(const engine::Vector3& velocityVector);
  void UpdateOnFallImpact();
  void LandingExplosion();

  // Knock-downs.
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionSpecific() override;
  void VelocityCheck() override;
  using Human::ReplaceOnRagdoll;
  void ReplaceOnRagdoll(bool canWakeUp, engine::SceneObject*& initRagdoll, bool isDrowning) override;

  // Death and return.
  void OnDie() override;
  void OnDieAction(bool notDie);
  void OnDieSpecific() override;
  void ResetRagdoll();
  void Resurrect() override;
  // The Reset slot: the camera's mode reset and the resurrection; a dead hero
  // comes back on the block's respawn point (his start without one).
  void ResetFromInput();
  engine::Vector3 RespawnPosition() const;
  void DropPickup() {}

  // Queries.
  bool IsFlying() const { return defMoveState == MoveState::Fly; }
  bool IsSprinting() const { return state == MoveState::Sprint || state == MoveState::FlySprint; }
  // Flying above the controller's height limit, where every step hurts.
  bool ToHighToFly() const;
  engine::Vector3 LookVector() const;
  ::WeaponHolder* WeaponController();
  MoveState State() const { return state; }
  MoveState DefMoveState() const { return defMoveState; }
  const Inputs& CurrentInputs() const { return inputs; }
  const Game::Character::CharacterController::Input& CharInput() const { return charInput; }
  const engine::Vector3& MoveVector() const { return move; }
  const engine::Vector3& LookPos() const { return lookPos; }

  // Operations other subsystems call.
  void ResetMoveState();
  void AddHealth(float amount) override;
  StatsManager& Stats() override { return stats; }
  void UpdateStats() override;
  void ResetRotation();
  // Superpower switches (PlayerPowers.cpp).
  void SetPower(HeroPower power, bool on) override;
  bool HasPower(HeroPower power) const override;
  void ResetLocomotion(bool moveState) override;

  // The configuration-mode name the camera takes on entering a state.
  static const char* CameraConfigFor(MoveState s, const AttackState& record);

 private:
  void ReadInputs();
  void ComputeMove();
  void UpdateMoveState(bool aim);
  void ApplyCameraConfig(MoveState previous);
  void SetCameraConfig(const char* name);
  void HeightLimit();
  void WaterRing();
  // Playing the wind of flight, or back to footsteps.
  void FlyingSoundStep();
  void PlayFallEffect(float impactVelocity);
  void StopSprintShake();
  // While his object is inactive (a ragdoll stands in) his own step reads no input.
  void WatchResetWhileDown();

  engine::Ref<engine::SceneObject> cam;  // the camera manager's camera
  engine::Vector3 camForward{0, 0, 1};
  engine::Vector3 move{0, 0, 0};
  engine::Vector3 lookPos{0, 0, 0};
  engine::Ref<Game::Character::Input::InputManager> inputManager;
  engine::Ref<engine::Collider> collider;
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Ref<DontGoThroughThings> dontGoThroughThings;
  engine::InterfaceRef<::WeaponHolder> weaponController;
  engine::Ref<PlayerInteractionsManager> playerInteractionsManager;
  MoveState state = MoveState::Default;
  MoveState defMoveState = MoveState::Default;
  bool needToSwitchDefMoveState = false;
  float moveStateSwitchTime = -1000;
  bool nearWalls = false;
  bool FlyingSound = false;
  Inputs inputs;
  engine::Ref<CameraMode> mode;
  Game::Character::CharacterController::Input charInput;
  bool initialized_ = false;
  bool heightWarningShown = false;
  bool resetWatched_ = false;
  engine::Vector3 startPosition_{0, 0, 0};
  bool startPositionKnown_ = false;

  // ---------------------------------------------------------------- vehicles (PlayerVehicle.cpp)
 public:
  // The sensor that offers vehicles; off while seated.
  engine::Ref<engine::SceneObject> CharacterSensor;
  // The seat's hit entity while one is in use (kept after it goes back, as a last value).
  engine::Ref<HitEntity> InitiatedDriverStatus;
  engine::Ref<engine::SceneObject> initiatedDriverStatusGO;

  // The facade starts the walk to a door; the vehicle is the one it offers.
  void StartMoveToCar(HeroVehicle* vehicle, engine::SceneObject* door);
  // Super-flight and the resurrection end a walk.
  void AbortMoveToCar();
  HeroVehicle* CarToEnter() const { return carToEnter.Get(); }
  // The hero's body side of getting in (isInOut) or out.
  void GetInOutVehicle(bool isInOut, bool force, HeroVehicle* vehicle, bool crash);
  void EnterToVehicleInstantly(HeroVehicle* vehicle);
  void ForcedOutOfTheVehicle(const engine::Vector3& offset, HeroVehicle* vehicle);
  // The body, collider, weapon and controls back on without an exit (the vehicle put him out itself).
  void ReleaseFromSeat();
  void ProceedDriverStatus(HeroVehicle* vehicle, bool isGettingIn, float delayedActivateTime);
  void DelayedDriverStatusActivator();
  void JumpOutFromVehicle(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool lookOnVehicleFirst,
                          bool jumpInAir, bool revertYRotateOnFinish, HeroVehicle* vehicle);
  bool JumpingOut() const { return jumpingOut; }
  // The driver of the vehicle whose shell the other collider is, else null (a car that hits is its driver's blow).
  static HitEntity* FindCollisionDriver(const engine::Collision& collision);
  // The filtered steering direction of the walk.
  engine::Vector3 SmoothVelocityVector(const engine::Vector3& v);

  engine::Transform* LyingRagdollHips() const override;
  bool WeaponIsRecharging() const override;
  bool IsGettingInOrOut() const override;
  bool IsTransformerHero() const override { return IsTransformer; }

 private:
  static constexpr int VelocityFilterSamples = 10;
  // One walk step inside the physics step; the move vector is replaced while walking.
  void MoveToCarStep();
  void EndMoveToCar();
  engine::NavMeshAgent* Agent();
  engine::Routine JumpOut(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool jumpInAir,
                          bool revertYRotateOnFinish, engine::InterfaceRef<HeroVehicle> vehicle);
  void OnDriverStatusReturned(engine::SceneObject* statusObject);
  void SetBodyForSeat(bool seated);

  engine::InterfaceRef<HeroVehicle> carToEnter;
  engine::InterfaceRef<HeroVehicle> seatVehicle;
  engine::Ref<engine::NavMeshAgent> agent;
  std::array<engine::Vector2, VelocityFilterSamples> velocityFilter{};
  int velocityFilterCount = 0;
  int driverStatusDamageHandler = -1;
  bool jumpingOut = false;
  engine::RoutineHandle jumpOutRoutine;
};
