#pragma once
// The player facade: how the rest of the game reaches the controlled hero, and
// the owner of the player's relation to vehicles: the get-in and get-out
// buttons with their cool-down, the player's position and the safe teleport.
// What needs the vehicles themselves is its vehicle half (PlayerVehicleSide),
// which sits on the same object.
#include <string>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Codec.h"
#include "engine/routine/Routine.h"
#include "player/PlayerCharacter.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class PlayerVehicleSide;

// The get-in button's picture per vehicle kind (sprite names).
struct SpritesForGetInButton {
  std::string Car, Motorbike, Bicycle, Tank, Copter, Mech, Boat;
  static void Reflect(engine::reflect::FieldList<SpritesForGetInButton>& t);
};

class PlayerInteractionsManager : public engine::Behaviour {
 public:
  static constexpr float DropFromSpeedCar = 15;
  static constexpr float DropFromSpeedMoto = 7;
  static constexpr float DropFromSpeedFastMoto = 20;
  static constexpr float waitingTimeForVehicleButtons = 5;
  static constexpr float distanceForDisableGetIn = 6;
  static constexpr float JumpOutFromCarAnimationLenght = 1.05f;
  static constexpr float JumpOutFromMotoAnimationLenght = 0.2f;
  static constexpr float JumpOutFromHelicopterAnimationLenght = 2.7f;
  static constexpr float GetInMotorcycleAnimationLength = 2;
  static constexpr float SlowUpdatePeriod = 0.1f;

  // The registered facade, else the first found in the scene; null when the scene has none.
  static PlayerInteractionsManager* Instance();
  static bool HasInstance();
  // The controlled hero; null without a facade or a hero. Others compare a hit
  // entity with it by identity to tell whether the entity is the hero.
  static PlayerCharacter* Player();

  // Fields, in data order.
  float MovePlayerToVehicleSpeed = 10;
  float RotatePlayerToVehicleSpeed = 1;
  bool MovePlayerToVehicle = false;
  engine::Ref<engine::SceneObject> GetInVehicleButton;
  SpritesForGetInButton GetInSprites;
  engine::Ref<engine::SceneObject> GetOutVehicleButton;
  engine::Ref<engine::SceneObject> GetInMetroButton;
  float TweakingTic = 0.2f;
  float tweakTimer = 0, tweakTimeOut = 0;
  bool forceEnter = false;
  bool outFromCar = false;
  bool currentStateForGetInButton = false;
  // The player is in a vehicle (set by getting in and out).
  bool inVehicle = false;
  // The seat blend has finished.
  bool sitInVehicle = false;
  engine::Ref<engine::SceneObject> WaitingPanel;

  // The player manager hands the current hero over here; owner is the hero's
  // component, so the facade forgets the hero when it is destroyed.
  void SetPlayer(PlayerCharacter* hero, const engine::Object* owner);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // The buttons. With wait (or just out of a vehicle) they change only when the
  // cool-down ends, each to the state last asked for.
  void SwitchInOutVehicleButtons(bool vehicleIn, bool vehicleOut, bool wait);
  // The driven vehicle was destroyed.
  void ResetGetInOutButtons();
  bool GetInButtonShown() const;
  bool GetOutButtonShown() const;

  // The vehicle half's operations (nothing without it).
  void GetIntoVehicle();
  void GetOutFromVehicle(bool isRaggdol);
  void InteractionWithVehicle();
  void RemoveObstacles();
  void ClearNearestVehicle();
  void DieInCar();
  bool IsDrivingAVehicle() const;
  PlayerVehicleSide* VehicleSide() const;

  // The driven vehicle's position when driving; else the hips of the hero's
  // ragdoll when he lies as one; else the hero's position.
  engine::Vector3 GetPlayerPosition() const;

  // False without a hero; else any running teleport is dropped and a new one
  // waits until the player is out of vehicles and ragdolls.
  bool TeleportPlayerToPosition(const engine::Vector3& position, const engine::Quaternion& rotation);
  bool TeleportPlayerToPosition(const engine::Vector3& position);
  bool TeleportPlayerToPosition(const engine::Transform* target);

  // No massacre task runs and the hero's weapon is not recharging.
  bool InteractionsAllowed() const;

 private:
  engine::Routine ButtonAfterCoolDown(bool getIn);
  engine::Routine Teleport(engine::Vector3 position, engine::Quaternion rotation);
  void ShowButton(engine::SceneObject* button, bool on);

  engine::InterfaceRef<PlayerCharacter> player_;
  float slowUpdateCountdown = SlowUpdatePeriod;
  float defoultTic = 0.2f;
  engine::RoutineHandle getInCoolDown, getOutCoolDown, m_TeleportCoroutine;
  bool requestedGetOut = false;
};
