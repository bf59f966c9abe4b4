#pragma once
// The game-event interface: gameplay reports what happened here, and the quest
// hub hands each report to the quests' current tasks and to the achievements.
// Subsystems that raise events only need this header, so none of them has to
// link the quest engine.
#include "engine/math/Types.h"

enum class Faction : int;
class HitEntity;
class DrivableVehicle;

class IEvent {
 public:
  virtual ~IEvent() = default;
  // Once for every entity that dies through the hit entity's death step: its
  // position, its faction, the victim and its last hitter (null when none).
  virtual void NpcKilledEvent(const engine::Vector3& position, Faction npcFaction, HitEntity* victim,
                              HitEntity* killer) = 0;
  // After a level-up, with the new level.
  virtual void GetLevelEvent(int level) = 0;
  // The player took the wheel (after the controller took over), left it (after
  // the controller let go), or sits in a vehicle that is sinking.
  virtual void GetIntoVehicleEvent(DrivableVehicle* vehicle) { (void)vehicle; }
  virtual void GetOutVehicleEvent(DrivableVehicle* vehicle) { (void)vehicle; }
  virtual void VehicleDrawingEvent(DrivableVehicle* vehicle) { (void)vehicle; }
};
