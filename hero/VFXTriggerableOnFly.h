#pragma once
// Particles that run while the current hero super-flies (trails, wind). They
// start at once when he is already flying, and stop when he is switched off or
// on again (a respawn, a swap of heroes).
#include "core/TriggerableVFX.h"
#include "engine/object/Object.h"

class Player;

class VFXTriggerableOnFly : public TriggerableVFX {
 public:
  void Start() override;
  void Update() override;
  void SetTriggerEvent() override;
  void UnsetTriggerEvent() override;

 private:
  static Player* CurrentHero();
  engine::Ref<Player> hero_;
  int disableId_ = 0, enableId_ = 0;
  bool wasSuperFlying_ = false;
};
