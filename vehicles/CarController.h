#pragma once
// Drives a four-wheeled car through its wheel colliders plus direct forces on
// the body, with a six-gear model that shapes the pull and the engine pitch,
// brake lights and scratch sparks.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/physics/PhysicMaterial.h"
#include "vehicles/VehicleController.h"

namespace engine {
class SceneObject;
class WheelCollider;
}  // namespace engine
class CarSpecific;
class VehicleStatus;

class CarController : public VehicleController {
 public:
  static constexpr const char* SteerAxeName = "Horizontal";
  static constexpr const char* ThrottleAxeName = "Vertical";
  static constexpr float SteerMaxAngle = 30;
  static constexpr float EngineTorque = 30000;
  static constexpr float PullForce = 800000;
  static constexpr float RotateForce = 1000;
  static constexpr float StabilizationForce = 3000000;
  static constexpr int GearsCount = 6;
  static constexpr float BrakeTorque = 100;
  static constexpr float lastGearOverallPercentage = 0.3f;
  static constexpr float StartPitch = 0.7f;
  static constexpr float minScratchVelocity = 3;
  static constexpr float normalizedImpactAngle = 0.7f;

  // Fields, in data order.
  engine::Ref<engine::SceneObject> ScratchParticles;
  engine::PhysicMaterial minFrictionMaterial;
  engine::PhysicMaterial standartFrictionMaterial;

  void Update() override;
  void FixedUpdate() override;

  ::VehicleType GetVehicleType() const override { return ::VehicleType::Car; }
  void Init(DrivableVehicle* vehicle) override;
  void Animate(DrivableVehicle* vehicle) override;
  void DeInit(DeInitCallback callbackAfterDeInit) override;
  using VehicleController::DeInit;
  void CompleteDeferredDeInit() override;
  // Runs the hand-back that waited for the driver's door.
  void DeferredDeInit();
  void StopVehicle(bool inMoment) override;
  void Particles(const engine::Collision& collision) override;
  bool EnabledToExit() const override;
  void Drowning() override;

  void ProceedEnginePitchSound(float throttle);
  void ProceedEngineSound(int id);
  void ShiftGears(float throttle);
  void BrakeEffect();
  float CalcMaxSpeed(bool isReverse) const;
  float CalcSpeedKmh() const;
  bool WheelsOnGround() const;

  // Read-outs.
  int CurrentGear() const { return currGear; }
  float GearEffect() const { return gearEffect; }
  float SpeedToNextGear() const { return speedToNextGear; }
  float ShiftGearTimeOut() const { return shiftGearTimeOut; }
  float SpeedKmh() const { return speed; }
  bool IsBraking() const { return isBraking; }
  bool DeInitPending() const { return deInitPending; }
  const std::vector<engine::AudioClipRef>& EngineSounds() const { return engineSounds; }

 private:
  float PlayerStat(int stat) const;

  float speed = 0;
  engine::Ref<CarSpecific> carSpecific;
  engine::Ref<VehicleStatus> vehicleStatus;
  std::vector<engine::WheelCollider*> wheels;
  std::vector<engine::WheelCollider*> steerWheels;
  DeInitCallback deInitAction;
  bool deInitPending = false;
  // This drive's sound set: the vehicle's, with the car parts' clips in place of
  // its own; the shared template stays as it is.
  std::vector<engine::AudioClipRef> engineSounds;
  engine::AudioClipRef gearShiftSound;
  int currGear = 0;
  float speedToNextGear = 1;
  float gearEffect = 0;
  float shiftGearTimer = 0;
  float shiftGearTimeOut = 0.9f;
  float averageSpeed = 0;
  bool reducePitch = false;
  bool isBraking = false;
  bool inited = false;
};
