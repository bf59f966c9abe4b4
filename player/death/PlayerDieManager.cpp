/*
 * Runs the one-time start of the hero's death and answers which ragdoll a damage type gets.
 * OnPlayerDie is latched by deadEventTriggered, which must be reset before another death can
 * start. The manager is registered in two places: for Instance until it is destroyed, and as the
 * ragdoll source while it is enabled.
 */
#include "player/death/PlayerDieManager.h"

#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/PlayerInteractionsManager.h"

void RagdolChanger::Reflect(engine::reflect::FieldList<RagdolChanger>& t) {
  t.Field("LastHitDamageType", &RagdolChanger::LastHitDamageType);
  t.Field("ChangedRagdoll", &RagdolChanger::ChangedRagdoll);
}

void PlayerDieManager::UILinks::Reflect(engine::reflect::FieldList<UILinks>& t) {
  t.Field("BlackScreen", &UILinks::BlackScreen);
  t.Field("DeadMessageText", &UILinks::DeadMessageText);
}

ENGINE_REFLECT(PlayerDieManager, engine::Behaviour) {
  t.Field("Links", &PlayerDieManager::Links);
  t.Field("RagdolChangers", &PlayerDieManager::RagdolChangers);
  t.Field("dieInCar", &PlayerDieManager::dieInCar);
  t.Field("deadEventTriggered", &PlayerDieManager::deadEventTriggered);
  t.Method("OnPlayerDie", &PlayerDieManager::OnPlayerDie);
}

namespace {
engine::Ref<PlayerDieManager> registered;
}

PlayerDieManager* PlayerDieManager::Instance() {
  if (PlayerDieManager* m = registered.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  PlayerDieManager* found = engine::World::Get().FindObjectOfType<PlayerDieManager>(true);
  // A search that finds nothing leaves this empty and is repeated on the next call.
  registered.Reset(found);
  return found;
}

// The latest manager to wake takes over, so OnDestroy checks that it is still the registered one
// before clearing.
void PlayerDieManager::Awake() { registered.Reset(this); }

// The damage code asks for death ragdolls only of a manager that is on.
void PlayerDieManager::OnEnable() { DeathRagdollSource::SetInstance(this); }

void PlayerDieManager::OnDisable() {
  // Another manager may have taken the role since; its registration stays.
  if (DeathRagdollSource::Instance() == this) DeathRagdollSource::SetInstance(nullptr);
}

void PlayerDieManager::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

void PlayerDieManager::OnPlayerDie() {
  if (deadEventTriggered) return;
  engine::log::Info("玩家死亡");
  // Set before the event goes out, so a subscriber that reports the death again is turned away
  // above.
  deadEventTriggered = true;
  ResetPanel();
  if (PlayerDiedEvent.HasSubscribers()) PlayerDiedEvent(engine::Time::time());
  // A dead hero gets into nothing and out of nothing.
  if (PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance())
    facade->SwitchInOutVehicleButtons(false, false, false);
  // The police standing and the black-screen sequence with the respawn follow
  // here once the factions' relations and the respawn points are in.
}

void PlayerDieManager::ResetPanel() {
  if (engine::ui::Image* black = Links.BlackScreen.Get()) black->color = engine::Color(0, 0, 0, 0);
  if (engine::ui::Text* text = Links.DeadMessageText.Get()) text->text.clear();
}

engine::SceneObject* PlayerDieManager::GetSpecificRagdoll(DamageType lastDamageType) const {
  // The first entry for the type decides, even if its ragdoll is gone: the result is then null and
  // later entries are not tried.
  for (const RagdolChanger& c : RagdolChangers)
    if (c.LastHitDamageType == lastDamageType) return c.ChangedRagdoll.Get();
  return nullptr;
}
