#pragma once
// The player facade's vehicle half: the vehicles the hero's sensor reports, the
// one the get-in button offers, and getting into and out of each kind of
// vehicle: the walk to the door, the snap onto the door point, the blend of the
// hero's bones into the seat, the exits, the jump-out and the death at the
// wheel. It sits beside the facade (PlayerInteractionsManager) on its object.
#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "player/PlayerVehicleSide.h"
#include "ui/VehicleType.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class DrivableVehicle;
class Player;
class PlayerInteractionsManager;

class PlayerVehicleInteractions : public engine::Behaviour, public PlayerVehicleSide {
 public:
  // The virtual button of the get-in / get-out key and touch buttons.
  static constexpr const char* GetInOutButtonName = "GetInOut";

  // Fields, in data order.
  engine::Ref<DrivableVehicle> LastDrivableVehicle;
  // The bones' objects: the hero's skeleton root and hips, the seat skeleton and its hips.
  engine::Ref<engine::SceneObject> skeletonOfCharacter, characterHips;
  engine::Ref<engine::SceneObject> skeletonInVehicle, driverHips;

  static PlayerVehicleInteractions* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

  void NewNearestVehicle(DrivableVehicle* vehicle);
  void AddObstacle(DrivableVehicle* vehicle);
  const std::vector<engine::Ref<DrivableVehicle>>& NearestVehicles() const { return nearestVehicles; }
  const std::vector<engine::Ref<DrivableVehicle>>& VehiclesWithObstacles() const { return vehiclesWithObstacles; }

  // PlayerVehicleSide.
  void SlowUpdate() override;
  void GetIntoVehicle() override;
  void GetOutFromVehicle(bool isRaggdol) override;
  void InteractionWithVehicle() override;
  void NewNearestVehicle(engine::Component* vehicle) override;
  void AddObstacle(engine::Component* vehicle) override;
  void RemoveObstacles() override;
  void ClearNearestVehicle() override;
  void DieInCar() override;
  void SnapHipsToSeat() override;
  bool IsDrivingAVehicle() const override;
  bool HasLastDrivableVehicle() const override { return LastDrivableVehicle.Get() != nullptr; }
  bool DrivenVehiclePosition(engine::Vector3& position) const override;
  void SwitchSpriteForLastVehicle() override;

  bool IsPossibleGetOut() const;
  bool IsAbleToInteractWithVehicle() const;
  bool IsReplaceOnRagdollAfterAnimation() const;
  void SwitchSpriteOnGetInButton(VehicleType vehicleType);
  void InstantEnterVehicle(DrivableVehicle* vehicle, bool isTransformer);
  void InstantExitVehicle();

  // The seat.
  void SwitchSkeletons(bool on, bool isAnimatorRebind);
  void MoveCharacterToSitPosition(engine::Transform* character, engine::Transform* sample, float tic);
  void TweakingSkeleton(engine::Transform* character, engine::Transform* sample, float tic);
  void StopTweakingSkeleton();
  void ResetCharacterHipsParent();
  engine::Transform* GetDriverHips(DrivableVehicle* vehicle);

 private:
  PlayerInteractionsManager* Facade() const;
  ::Player* Hero() const;
  void Offer(DrivableVehicle* vehicle);
  void RemoveNearest(DrivableVehicle* vehicle);
  // Per kind, getting in (true) or out (false).
  void GetInOutCar(bool in);
  void GetInOutMoto(bool in, bool isRaggdol);
  void GetInOutBike(bool in);
  void GetInOutHelicopter(bool in);
  void GetInOutTank(bool in);
  void GetInOutMech(bool in);
  void WalkToDoor(DrivableVehicle* vehicle, int door);
  void StandUpright();
  // What every way out of a vehicle ends with: the radio, camera, on-foot
  // panel, map, the seat's status, the buttons and the facade's flags.
  void LeaveVehicle(DrivableVehicle* v, bool isRaggdol);
  void Radio(bool on, DrivableVehicle* vehicle);
  void ShowQuestArrow();
  void WatchHeroDeath(bool on);

  std::vector<engine::Ref<DrivableVehicle>> nearestVehicles;
  std::vector<engine::Ref<DrivableVehicle>> vehiclesWithObstacles;
  // Filled by the scan, so the steady scan allocates nothing.
  std::vector<DrivableVehicle*> toRemove;
  bool diedInCar = false;
  int heroDiedHandler = -1;
  engine::Ref<::Player> watchedHero;
};
