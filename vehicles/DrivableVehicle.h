#pragma once
// The root component of every vehicle template. It owns what does not depend on
// who drives: the vehicle's points, the swap between the parked box and the
// wheels, taking and handing back the driving controller, the seat, collision
// damage, the water check and the exit-side tests getting out uses.
//
// The player's getting-in code drives it as:
//   if (car->IsAbleToEnter()) { car->AddObstacle(); ... car->Drive(hero); }
//   ... car->GetOut();   // the parked box comes back once the controller is released
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "combat/WorldBodies.h"
#include "core/IInitable.h"
#include "core/SlowUpdateProc.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"
#include "hero/HeroVehicle.h"
#include "ui/VehicleType.h"

namespace engine {
class AudioSource;
class BoxCollider;
class NavMeshObstacle;
class Rigidbody;
class SceneObject;
class Transform;
class WheelCollider;
struct Collision;
}  // namespace engine
class HitEntity;
class VehicleController;
class VehicleSound;
class VehicleSource;
class VehicleSpecific;
class VehicleStatus;
class WaterSensor;

enum class VehicleDoor : int { LeftDoor = 0, RightDoor = 1 };

struct VehiclePointsContainer {
  engine::Ref<engine::SceneObject> CenterOfMass;
  engine::Ref<engine::SceneObject> DriverPosition;
  engine::Ref<engine::SceneObject> TrafficDriverPosition;
  // Entry 0 and entry 1 are the two sides: 0 the driver's door on the left,
  // where the hero walks to get in and stands after getting out, 1 the right.
  std::vector<engine::Ref<engine::SceneObject>> EnterFromPositions;
  engine::Ref<engine::SceneObject> JumpOutPosition;
};

class DrivableVehicle : public engine::Behaviour, public IInitable, public VehicleBody, public HeroVehicle {
 public:
  // Fixed by the game's rules.
  static constexpr float MaxSpeedToEnter = 20;    // m/s
  static constexpr float MagicConstant = 0.083f;  // the twelfth of the box inertia
  static constexpr float BrakeTorqueOnStart = 10;
  static constexpr float relativeSpeedForStrongHit = 30;
  static constexpr float relativeSpeedForHitSmallDynamic = 7;
  static constexpr float WaterCheckPeriod = 0.5f;
  static constexpr float DespawnCheckPeriod = 10;

  // Layer numbers, looked up once for all vehicles (0 until then).
  static inline int terrainLayerNumber = 0, chatacterLayerNumber = 0, smallDynamicLayerNumber = 0,
                    complexStaticObjectLayerNumber = 0, staticObjectLayerNumber = 0, bigDynamicLayerNumber = 0,
                    defaultLayerNumber = 0;

  // Fields, in data order.
  bool DebugLog = false;
  engine::Ref<engine::SceneObject> VehicleSubstrateColider;
  engine::Ref<engine::SceneObject> Wheels;
  engine::Ref<engine::SceneObject> VehicleControllerPrefab;
  engine::Ref<VehicleSpecific> VehicleSpecificPrefab;
  engine::Ref<VehicleSound> SoundsPrefab;
  engine::Ref<engine::SceneObject> SimpleModel;
  bool OnGround = false;
  float Acceleration = 1;
  float MaxSpeed = 100;
  float DamagePerSpeed = 10;
  float SpeedForImpact = 7;
  bool DamagingFromCollision = true;
  VehiclePointsContainer VehiclePoints;
  engine::Ref<::WaterSensor> WaterSensor;
  float MaxAcceptableWaterHigh = 0.8f;
  float ToSitPositionLerpTic = 0.15f;
  // Whoever sits in the driver seat: the hit entity of the player's or an NPC's seat.
  engine::Ref<HitEntity> CurrentDriver;
  bool AnimateGetInOut = true;
  bool DeepInWater = false;
  float ExitRightMinDistance = 0;
  float ExitLeftMinDistance = 0;
  float ExitUpMinDistance = 3;
  // Where the contact sounds play (optional).
  engine::Ref<engine::AudioSource> ContactAudioSource;

  // Hooks.
  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // Taken from the pool / before it goes back.
  void Init() override;
  void DeInit() override;

  // What the kind answers.
  VehicleType GetVehicleType() const override { return VehicleType::Car; }
  bool HasExitAnimation() const override { return true; }
  bool HasEnterAnimation() const override { return true; }
  bool IsControlsPlayerAnimations() const override { return false; }
  virtual void ApplyStabilization(float force) { (void)force; }
  void OnDriverStatusDamageEvent(float damage, HitEntity* owner) override {
    (void)damage;
    (void)owner;
  }
  virtual void CheckLocationOnGround() { OnGround = true; }

  // Getting in and out.
  bool IsAbleToEnter() const override;
  bool PointOnTheLeft(const engine::Vector3& pointPosition) const override;
  virtual void ConstraintsSetup(bool isIn) { (void)isIn; }
  // The player takes the wheel: the wheels replace the parked box, the vehicle
  // joins the driver's side, and a pooled controller takes the controls. Nothing
  // without a controller template or while a controller is attached.
  virtual void Drive(HitEntity* driver);
  virtual void SteerStabilization(float steer) { (void)steer; }
  // Safe to call again: a second call finds no controller and changes nothing more.
  virtual void GetOut();
  virtual bool AddObstacle();
  virtual void RemoveObstacle();
  virtual void StopVehicle();
  virtual void OpenVehicleDoor(VehicleDoor door, bool isGettingIn) {
    (void)door;
    (void)isGettingIn;
  }
  engine::Vector3 GetExitPosition(bool toLeft) const override;
  // True when the driver's side is blocked; offset is where a driver getting out goes.
  bool IsDoorBlockedOffset(std::uint32_t blockedLayerMask, engine::Transform* driver, engine::Vector3& offset,
                           bool horizontalCheckOnly) const override;

  // Queries.
  engine::Rigidbody* MainRigidbody() const override;
  Kind BodyKind() const override { return Kind::Car; }
  void ReleaseWheelBrakes() override;
  VehicleStatus* GetVehicleStatus() const;
  VehicleSource* GetVehicleSource() const { return vehicleSource.Get(); }
  VehicleController* Controller() const { return controller.Get(); }
  bool DriverIsVulnerable() const override;
  // Forward speed, km/h.
  float Speed() const override;
  bool IsTransformer() const { return isTransformer; }
  engine::NavMeshObstacle* Obstacle() const { return obstacle.Get(); }
  // Every wheel collider of the vehicle, found once (also while the wheels are inactive).
  const std::vector<engine::WheelCollider*>& AllWheels() const;

  void ChangeSubstrate(bool isSubstrate);
  void ApplyCenterOfMass(engine::Transform* point);
  void CalculateInertiaTensor();
  void ResetDriver() override;
  void DestroyVehicle();

  // The hero's side of the seat.
  engine::Transform* VehicleRoot() const override;
  void SetAnimateGetInOut(bool animate) override { AnimateGetInOut = animate; }
  void SetCurrentDriver(HitEntity* driver) override;
  engine::SceneObject* EnterPoint(int index) const override;
  engine::SceneObject* JumpOutPoint() const override { return VehiclePoints.JumpOutPosition.Get(); }
  void PlayerDriverStatusPose(engine::Vector3& position, engine::Vector3& eulerAngles) const override;

 protected:
  // The kind's own reaction to a contact.
  virtual void KindCollision(const engine::Collision& collision) { (void)collision; }
  void CollisionSounds(const engine::Collision& collision, float impact);
  void VerySlowUpdate();
  engine::Routine WaterCheck();
  void OnControllerReleased();
  void OnControllerReturned(engine::SceneObject* controllerObject);

  engine::Ref<engine::NavMeshObstacle> obstacle;
  engine::Ref<engine::BoxCollider> boxSource;
  std::optional<SlowUpdateProc> verySlowUpdateProc;
  // The body's unrotated box, measured once: the shape never changes while the
  // vehicle is pooled, and measuring turns the whole tree twice.
  std::optional<engine::Vector3> inertiaBox;
  float waterDepth = -1000;
  float hitTimer = 1;
  bool isTransformer = false;
  engine::Ref<VehicleSource> vehicleSource;
  engine::Ref<VehicleController> controller;
  engine::Ref<VehicleController> oldController;
  mutable engine::Ref<VehicleStatus> vehStatus;
  mutable engine::Ref<engine::Rigidbody> mainRigidbody;
  mutable std::vector<engine::WheelCollider*> wheelList;
  mutable bool wheelsListed = false;
};
