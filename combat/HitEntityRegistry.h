#pragma once
// Where hit entities report that they came alive and that they died. The
// entity registry of the NPC side installs itself here, so that damage needs
// no link to the NPC side (which builds its statuses on the hit entity).
#include "engine/math/Types.h"

class HitEntity;

class HitEntityRegistry {
 public:
  virtual ~HitEntityRegistry() = default;
  virtual void Register(HitEntity* entity) = 0;
  virtual void OnDeath(HitEntity* entity) = 0;
  // Alarms the NPCs within range of position against the disturber (the
  // victim may be null); the registry keeps a disturber to one alarm per 2 s.
  virtual void OverallAlarm(HitEntity* disturber, HitEntity* victim, const engine::Vector3& position, float range) = 0;

  // The installed registry, or null when none is linked into the program.
  static HitEntityRegistry* Installed();
  static void Install(HitEntityRegistry* registry);
};
