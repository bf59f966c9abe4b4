#pragma once
// The one registry of everything that can take damage and is alive: living
// and killed entities and the players. Created on first use, it lives for the
// whole run; entries of destroyed entities are skipped.
#include <map>

#include "combat/HitEntity.h"
#include "core/Multicast.h"
#include "engine/object/Object.h"

class RagdollStatus;

class EntityManager {
 public:
  using PlayerKill = Multicast<HitEntity*>;
  using Alarm = Multicast<HitEntity*, HitEntity*, const engine::Vector3&, float>;

  static constexpr double CallOverallReloadTime = 2.0;

  static EntityManager& Instance();

  // Raised for every entity whose last hit came from the player.
  PlayerKill PlayerKillEvent;
  // Raised for every area alarm that passes the per-disturber reload time, with
  // the disturber, the victim (may be null), the centre and the range; the
  // NPCs' statuses answer it.
  Alarm AlarmEvent;

  void Register(HitEntity* enemy);
  void RegisterPlayer(HitEntity* player);
  // Kill bookkeeping: pays the hero the entity's experience when he dealt the
  // last hit and is not friendly to it, then moves it to the killed set.
  void OnDeath(HitEntity* enemy);
  bool EntityWasKilled(HitEntity* entity) const;
  bool IsLiving(HitEntity* entity) const;
  void OverallAlarm(HitEntity* disturber, HitEntity* victim, const engine::Vector3& position, float range);

  // Knocked-down bodies that may still get up.
  void RegisterLivingRagdoll(RagdollStatus* ragdoll);
  void UnregisterRagdoll(RagdollStatus* ragdoll);
  bool IsLivingRagdoll(RagdollStatus* ragdoll) const;
  // Hands back, 0.2 s later, every lying body farther than radius from point.
  void ReturnAllLivingRagdollsAroundPoint(const engine::Vector3& point, float radius);

 private:
  using Set = std::map<int, engine::Ref<HitEntity>>;  // by instance id: a stable, creation order
  static bool Contains(const Set& s, HitEntity* e);
  Set enemies_, players_, killedEntities_;
  std::map<int, engine::Ref<RagdollStatus>> livingRagdolls_;
  std::map<int, double> overallCallers_;  // disturber's instance id -> game time of its last alarm
};
