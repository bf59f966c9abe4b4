#pragma once
// The base of the driving controllers. A pooled controller sits under the
// vehicle while the player drives it and turns the control facade into physics
// on the vehicle's body; it owns the take-over and hand-back, the camera switch,
// the engine flag and drowning.
#include <functional>

#include "camera/ModesType.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "ui/VehicleType.h"

namespace engine {
class AudioSource;
class Rigidbody;
struct Collision;
}  // namespace engine
class DrivableVehicle;
class PlayerCharacter;
class VehicleSpecific;

class VehicleController : public engine::Behaviour {
 public:
  using DeInitCallback = std::function<void()>;

  // Fields, in data order.
  Game::Character::Modes::Type CameraModeType = Game::Character::Modes::Type::ThirdPersonVehicle;
  std::string ConfigName = "Default";
  ::VehicleType VehicleType = ::VehicleType::Car;
  engine::Ref<engine::AudioSource> EngineAudioSource;
  engine::Ref<engine::AudioSource> BrakeAudioSource;

  // Hooks.
  void FixedUpdate() override;

  virtual ::VehicleType GetVehicleType() const { return VehicleType; }
  // Takes over the vehicle: parts copy, controls panel, camera, centre of mass, engine sound.
  virtual void Init(DrivableVehicle* vehicle);
  // The hero starts to get in.
  virtual void Animate(DrivableVehicle* vehicle) { (void)vehicle; }
  void DeInit() { DeInit(nullptr); }
  // Hands the vehicle back; the callback runs once the release is complete,
  // which for an animated door is later.
  virtual void DeInit(DeInitCallback callbackAfterDeInit);
  // A hand-back still waiting (for a door) runs now; nothing when none waits.
  virtual void CompleteDeferredDeInit() {}
  virtual void StopVehicle(bool inMoment) { (void)inMoment; }
  virtual void Particles(const engine::Collision& collision) { (void)collision; }
  void EnableEngine() { engineEnabled = true; }
  void DisableEngine() { engineEnabled = false; }
  virtual bool EnabledToExit() const { return true; }
  virtual void DropFrom() {}
  virtual void Drowning();
  void SetCameraFollowTarget(DrivableVehicle* vehicle);
  // Holds the vehicle (a race's start) without handing it back.
  void SetInitialization(bool value) { IsInitialized = value; }

  bool Initialized() const { return IsInitialized; }
  bool EngineEnabled() const { return engineEnabled; }
  DrivableVehicle* Vehicle() const { return DrivableVehicleRef.Get(); }
  engine::Rigidbody* Body() const { return MainRigidbody.Get(); }
  VehicleSpecific* Specific() const { return VehicleSpecificRef.Get(); }
  PlayerCharacter* Player() const;

 protected:
  // The hand-back's end: input off, engine sound off, parts back to the pool.
  void BaseDeInit(const DeInitCallback& callbackAfterDeInit);
  // The danger banner and the radio follow drowning.
  void ShowDrowning(bool drowning);

  bool IsInitialized = false;
  engine::Ref<engine::Rigidbody> MainRigidbody;
  engine::Ref<DrivableVehicle> DrivableVehicleRef;
  engine::Vector3 primordialCenterOfMass{0, 0, 0};
  engine::Ref<VehicleSpecific> VehicleSpecificRef;
  bool engineEnabled = true;
  bool hasPlayer = false;
  // The base step found the vehicle sinking: the kinds leave it to drown.
  bool drowningThisStep = false;
  bool showingDanger = false;
};
