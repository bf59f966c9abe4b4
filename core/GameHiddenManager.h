#pragma once
// Hides the HUD's shop, weapon and power entries while the channel's remote
// custom switch is off, and keeps them hidden.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

class GameHiddenManager : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> ObjShotRope, ObjAimJouPad1, ObjAimJouPad2, ObjAimJouPad3, ObjAimJouPad4, ObjGetInBtn,
      ObjGetInMetro, ObjShop, ObjKenief, ObjWeapon, ObjSuperKick, ObjShopBtn, ObjCurrentWeapon;
  bool IsHiddenVideoFlage = false;

  void Start() override;
  void Update() override;

 private:
  void Apply(bool on);
  bool applied_ = false;
};
