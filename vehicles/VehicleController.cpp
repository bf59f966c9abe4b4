/*
 * Runs a drive from take-over to hand-back. Init puts a pooled copy of the model's parts under
 * this object, keeps references to the vehicle and its body, switches controls and camera, and
 * starts the idle sound. BaseDeInit silences the engine, gives the camera back, drops the
 * references and returns the parts to the pool. In between, FixedUpdate decides at each physics
 * step whether the engine may run, from the water sensor and the burning state.
 */
#include "vehicles/VehicleController.h"

#include "camera/CameraManager.h"
#include "combat/HitEntity.h"
#include "core/PoolManager.h"
#include "core/RadioSwitch.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "hero/WaterSensor.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"
#include "ui/Controls.h"
#include "ui/DangerIndicator.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleParts.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleStatus.h"

ENGINE_REFLECT(VehicleController, engine::Behaviour) {
  t.Field("CameraModeType", &VehicleController::CameraModeType);
  t.Field("ConfigName", &VehicleController::ConfigName);
  t.Field("VehicleType", &VehicleController::VehicleType);
  t.Field("EngineAudioSource", &VehicleController::EngineAudioSource);
  t.Field("BrakeAudioSource", &VehicleController::BrakeAudioSource);
}

namespace {
constexpr const char* DrowningMessage = "You are drowning.";
}

// hasPlayer is set in Init, so before the first take-over this gives null even when a hero exists.
PlayerCharacter* VehicleController::Player() const { return hasPlayer ? PlayerInteractionsManager::Player() : nullptr; }

void VehicleController::Init(DrivableVehicle* vehicle) {
  if (VehicleSpecific* prefab = vehicle->VehicleSpecificPrefab.Get()) {
    VehicleSpecific* copy = PoolManager::Instance()->GetFromPool(prefab);
    copy->transform()->SetParent(transform(), false);
    // A pooled copy may still carry the pose of its last use, so it is put exactly on the
    // controller's origin.
    copy->transform()->SetLocalPosition(engine::Vector3(0));
    copy->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    VehicleSpecificRef.Reset(copy);
  }
  MainRigidbody.Reset(vehicle->MainRigidbody());
  // Read before ApplyCenterOfMass below moves it, so the field keeps the value the body had at
  // take-over.
  if (MainRigidbody) primordialCenterOfMass = MainRigidbody->centerOfMass();
  DrivableVehicleRef.Reset(vehicle);
  Game::GlobalComponent::Controls::SetControlsByVehicle(vehicle->GetVehicleType());
  SetCameraFollowTarget(vehicle);
  hasPlayer = PlayerInteractionsManager::Player() != nullptr;
  vehicle->ApplyCenterOfMass(vehicle->VehiclePoints.CenterOfMass ? vehicle->VehiclePoints.CenterOfMass->transform()
                                                                 : nullptr);
  // The clip is taken from the list it is checked on: the car parts' own list
  // first, the vehicle's sound set otherwise.
  auto* parts = dynamic_cast<CarSpecific*>(VehicleSpecificRef.Get());
  const VehicleSound* sounds = vehicle->SoundsPrefab.Get();
  // Stays empty when the parts are not a CarSpecific, even if the vehicle has a sound set; no
  // engine clip starts here then.
  engine::AudioClipRef idle;
  if (parts && !parts->EngineSounds.empty() && parts->EngineSounds.front())
    idle = parts->EngineSounds.front();
  else if (parts && sounds && !sounds->EngineSounds.empty())
    idle = sounds->EngineSounds.front();
  if (EngineAudioSource && idle) {
    EngineAudioSource->clip = idle;
    EngineAudioSource->loop = true;
    EngineAudioSource->Play();
  }
  // Set last, so Initialized() turns true only once the references, camera and sound are in place.
  IsInitialized = true;
}

void VehicleController::SetCameraFollowTarget(DrivableVehicle* vehicle) {
  using Game::Character::CameraManager;
  CameraManager* rig = CameraManager::Instance();
  if (!rig) return;
  rig->SetCameraTarget(vehicle->transform());
  // The named config is applied only when the rig has accepted the mode.
  if (CameraMode* mode = rig->TrySetMode(CameraModeType)) mode->SetCameraConfigMode(ConfigName);
}

void VehicleController::DeInit(DeInitCallback callbackAfterDeInit) { BaseDeInit(callbackAfterDeInit); }

void VehicleController::BaseDeInit(const DeInitCallback& callbackAfterDeInit) {
  IsInitialized = false;
  if (EngineAudioSource) {
    EngineAudioSource->Stop();
    EngineAudioSource->clip.reset();
  }
  // The camera goes back to the hero on foot.
  using Game::Character::CameraManager;
  if (CameraManager* rig = CameraManager::Instance()) {
    auto* hero = dynamic_cast<engine::Component*>(PlayerInteractionsManager::Player());
    // Only a camera still following this vehicle is moved; a target set by someone else meanwhile
    // is kept. The test needs DrivableVehicleRef, so it has to run before the resets below.
    if (hero && rig->CameraTargetTransform() == (DrivableVehicleRef ? DrivableVehicleRef->transform() : nullptr)) {
      rig->SetCameraTarget(hero->transform());
      rig->TrySetMode(Game::Character::Modes::Type::ThirdPerson);
    }
  }
  if (showingDanger) ShowDrowning(false);
  MainRigidbody.Reset();
  DrivableVehicleRef.Reset();
  if (VehicleSpecific* parts = VehicleSpecificRef.Get()) {
    // The reference goes first, so the controller does not hold on to parts the pool may hand out
    // again.
    VehicleSpecificRef.Reset();
    PoolManager::Instance()->ReturnToPool(parts->gameObject());
  }
  // Runs after all references are cleared, so the callback must not expect Vehicle() or Body() to
  // give anything; it may be empty, as from the plain DeInit().
  if (callbackAfterDeInit) callbackAfterDeInit();
}

void VehicleController::Drowning() { DisableEngine(); }

void VehicleController::ShowDrowning(bool drowning) {
  // FixedUpdate calls this at every step, so only a change of state reaches the banner.
  if (drowning == showingDanger) return;
  showingDanger = drowning;
  if (DangerIndicator* banner = DangerIndicator::Instance()) {
    if (drowning)
      banner->Activate(DrowningMessage);
    else
      banner->Deactivate();
  }
}

void VehicleController::FixedUpdate() {
  PlayerCharacter* hero = Player();
  if (hero) {
    // Done before the vehicle check, so the hero's stamina and health advance even when no vehicle
    // is held.
    hero->Stats().stamina.DoFixedUpdate();
    if (auto* heroEntity = dynamic_cast<HitEntity*>(hero)) heroEntity->Health.DoFixedUpdate();
  }
  drowningThisStep = false;
  DrivableVehicle* vehicle = DrivableVehicleRef.Get();
  if (!vehicle) return;
  const WaterSensor* sensor = vehicle->WaterSensor.Get();
  // Both conditions are needed: a car whose sensor touches water but which is not DeepInWater
  // keeps its engine.
  if (sensor && sensor->InWater() && vehicle->DeepInWater) {
    drowningThisStep = true;
    Drowning();
    if (hero) {
      ShowDrowning(true);
      // The radio goes quiet with the engine; asked every step, as the car
      // panel's radio button may switch it on again while the car sinks.
      if (RadioSwitch* radio = RadioSwitch::Instance()) radio->DisableRadio();
    }
    // Leaving here keeps EnableEngine below from undoing Drowning in the same step.
    return;
  }
  // A burning engine stays off until the vehicle is repaired.
  const VehicleStatus* status = vehicle->GetVehicleStatus();
  if (!status || !status->IsBurning()) EnableEngine();
  if (hero) ShowDrowning(false);
}
