/*
 * Shows or hides a set of HUD objects by one channel switch. Start reads the switch once and hands
 * it to Apply, which sets the objects, pictures and buttons and records the result in
 * IsHiddenVideoFlage. Update reads that flag on each call and, while it is false, switches listed
 * objects off again if they have been turned on.
 */
#include "core/GameHiddenManager.h"

#include "core/ChannelSdk.h"

#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

ENGINE_REFLECT(GameHiddenManager, engine::Behaviour) {
  t.Field("ObjShotRope", &GameHiddenManager::ObjShotRope);
  t.Field("ObjAimJouPad1", &GameHiddenManager::ObjAimJouPad1);
  t.Field("ObjAimJouPad2", &GameHiddenManager::ObjAimJouPad2);
  t.Field("ObjAimJouPad3", &GameHiddenManager::ObjAimJouPad3);
  t.Field("ObjAimJouPad4", &GameHiddenManager::ObjAimJouPad4);
  t.Field("ObjGetInBtn", &GameHiddenManager::ObjGetInBtn);
  t.Field("ObjGetInMetro", &GameHiddenManager::ObjGetInMetro);
  t.Field("ObjShop", &GameHiddenManager::ObjShop);
  t.Field("ObjKenief", &GameHiddenManager::ObjKenief);
  t.Field("ObjWeapon", &GameHiddenManager::ObjWeapon);
  t.Field("ObjSuperKick", &GameHiddenManager::ObjSuperKick);
  t.Field("ObjShopBtn", &GameHiddenManager::ObjShopBtn);
  t.Field("ObjCurrentWeapon", &GameHiddenManager::ObjCurrentWeapon);
  t.Field("IsHiddenVideoFlage", &GameHiddenManager::IsHiddenVideoFlage);
}

namespace {
// An empty reference is skipped, so a scene may leave entries unset.
void ActivateObject(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (engine::SceneObject* x = o.Get()) x->SetActive(on);
}
template <class C> void EnableOn(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (engine::SceneObject* x = o.Get())
    if (C* c = x->GetComponent<C>()) c->SetEnabled(on);
}
}  // namespace

void GameHiddenManager::Start() {
  // The switch is read once per object; the channel does not change it during play.
  if (applied_) return;
  applied_ = true;
  Apply(ChannelSdk::GetCustomSwitch());
}

void GameHiddenManager::Apply(bool on) {
  for (auto* o : {&ObjShop, &ObjKenief, &ObjWeapon, &ObjSuperKick, &ObjShopBtn, &ObjCurrentWeapon, &ObjAimJouPad1,
                  &ObjAimJouPad2, &ObjAimJouPad3, &ObjAimJouPad4})
    ActivateObject(*o, on);
  EnableOn<engine::ui::Image>(ObjSuperKick, on);
  // The shot-rope object is not deactivated either; it loses only its picture.
  EnableOn<engine::ui::Image>(ObjShotRope, on);
  // The get-in buttons stay active (their objects carry other parts); only their picture and click go.
  for (auto* o : {&ObjGetInBtn, &ObjGetInMetro}) {
    EnableOn<engine::ui::Image>(*o, on);
    EnableOn<engine::ui::Button>(*o, on);
  }
  // True means that the entries are shown, and Update then has nothing to do. A value loaded
  // through the reflected field is overwritten here.
  IsHiddenVideoFlage = on;
}

void GameHiddenManager::Update() {
  if (IsHiddenVideoFlage) return;
  // The activeSelf test limits SetActive to objects that were turned on again since the last pass.
  // The shot rope and the get-in buttons are not in this list, so their pictures are set by Apply
  // alone.
  for (auto* o : {&ObjShop, &ObjKenief, &ObjWeapon, &ObjSuperKick, &ObjShopBtn, &ObjCurrentWeapon, &ObjAimJouPad1,
                  &ObjAimJouPad2, &ObjAimJouPad3, &ObjAimJouPad4})
    if (engine::SceneObject* x = o->Get(); x && x->activeSelf()) x->SetActive(false);
  EnableOn<engine::ui::Image>(ObjSuperKick, false);
}
