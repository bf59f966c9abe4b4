#pragma once
// A gun's left-hand grip: while the gun model shows, the hand of whoever holds
// it reaches for this point. The holder is the first left-hand handler found
// up the gun's parents, so a gun in an NPC's hands or on the shop's preview
// never moves the hero's hand. A gun with no handler above it leaves every hand
// alone (and says so once).
//
// In data (a child of the gun model at its grip): { "type": "IKPointOnGun",
//   "LeftHandHintOnWeapon": { "$object": "Rifle/ElbowHint" } }
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "hero/ShootinIKHandler.h"

namespace engine {
class SceneObject;
}

namespace IKanimations {

template <class Handler>
class GripPoint : public engine::Behaviour {
 public:
  engine::Ref<Handler> IKHandler;
  engine::Ref<engine::SceneObject> LeftHandTargetOnPlayer;
  engine::Ref<engine::SceneObject> LeftHandHintOnWeapon;
  engine::Ref<engine::SceneObject> LeftHandHintOnPlayer;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  // The holder's handler up this object's parents; null when nobody holds it.
  Handler* FindHolder() const;
};

class IKPointOnGun : public GripPoint<ShootinIKHandler> {};
class PreviewHandTarget : public GripPoint<PreviewIKHandler> {};

}  // namespace IKanimations
