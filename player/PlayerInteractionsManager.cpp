/*
 * Forwards vehicle actions to the vehicle half on the same object, and keeps for itself the button
 * states, the position lookup and the teleport. FixedUpdate drives the vehicle scan, whose
 * requests come back through SwitchInOutVehicleButtons; that either changes the buttons at once or
 * leaves the change to two cool-down routines. The flags inVehicle and outFromCar tie these parts
 * together: the first stops the scan and holds back a teleport, the second sends button requests
 * into the cool-down. The hero must be handed over with SetPlayer before a teleport can start.
 */
#include "player/PlayerInteractionsManager.h"

#include "engine/log/Log.h"
#include "engine/object/Component.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "player/PlayerVehicleSide.h"

namespace {
engine::Ref<PlayerInteractionsManager> registered;
}

void SpritesForGetInButton::Reflect(engine::reflect::FieldList<SpritesForGetInButton>& t) {
  t.Field("Car", &SpritesForGetInButton::Car);
  t.Field("Motorbike", &SpritesForGetInButton::Motorbike);
  t.Field("Bicycle", &SpritesForGetInButton::Bicycle);
  t.Field("Tank", &SpritesForGetInButton::Tank);
  t.Field("Copter", &SpritesForGetInButton::Copter);
  t.Field("Mech", &SpritesForGetInButton::Mech);
  t.Field("Boat", &SpritesForGetInButton::Boat);
}

// The strings are the names the members are registered under, in the header's field order, so
// renaming a C++ member should leave its string alone. State flags such as inVehicle are
// registered along with the settings.
ENGINE_REFLECT(PlayerInteractionsManager, engine::Behaviour) {
  t.Field("MovePlayerToVehicleSpeed", &PlayerInteractionsManager::MovePlayerToVehicleSpeed);
  t.Field("RotatePlayerToVehicleSpeed", &PlayerInteractionsManager::RotatePlayerToVehicleSpeed);
  t.Field("MovePlayerToVehicle", &PlayerInteractionsManager::MovePlayerToVehicle);
  t.Field("GetInVehicleButton", &PlayerInteractionsManager::GetInVehicleButton);
  t.Field("GetInSprites", &PlayerInteractionsManager::GetInSprites);
  t.Field("GetOutVehicleButton", &PlayerInteractionsManager::GetOutVehicleButton);
  t.Field("GetInMetroButton", &PlayerInteractionsManager::GetInMetroButton);
  t.Field("TweakingTic", &PlayerInteractionsManager::TweakingTic);
  t.Field("tweakTimer", &PlayerInteractionsManager::tweakTimer);
  t.Field("tweakTimeOut", &PlayerInteractionsManager::tweakTimeOut);
  t.Field("forceEnter", &PlayerInteractionsManager::forceEnter);
  t.Field("outFromCar", &PlayerInteractionsManager::outFromCar);
  t.Field("currentStateForGetInButton", &PlayerInteractionsManager::currentStateForGetInButton);
  t.Field("inVehicle", &PlayerInteractionsManager::inVehicle);
  t.Field("sitInVehicle", &PlayerInteractionsManager::sitInVehicle);
  t.Field("WaitingPanel", &PlayerInteractionsManager::WaitingPanel);
  t.Method("GetIntoVehicle", &PlayerInteractionsManager::GetIntoVehicle);
  t.Method("GetOutFromVehicle", &PlayerInteractionsManager::GetOutFromVehicle);
  t.Method("ResetGetInOutButtons", &PlayerInteractionsManager::ResetGetInOutButtons);
}

// The result of a scene search is registered, so later calls skip the search. Once the registered
// object is gone the reference reads as null and the next call searches again.
PlayerInteractionsManager* PlayerInteractionsManager::Instance() {
  if (PlayerInteractionsManager* m = registered.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  if (auto* found = engine::World::Get().FindObjectOfType<PlayerInteractionsManager>()) registered.Reset(found);
  return registered.Get();
}

// Does not search the scene, so it can be false where Instance() would still find a facade.
bool PlayerInteractionsManager::HasInstance() { return registered.Get() != nullptr; }

PlayerCharacter* PlayerInteractionsManager::Player() {
  PlayerInteractionsManager* m = Instance();
  return m ? m->player_.Get() : nullptr;
}

void PlayerInteractionsManager::SetPlayer(PlayerCharacter* hero, const engine::Object* owner) {
  player_ = engine::InterfaceRef<PlayerCharacter>(hero, owner);
}

void PlayerInteractionsManager::Awake() {
  // The first facade to register stays; a second one leaves the registration as it is.
  if (!registered) registered.Reset(this);
}

void PlayerInteractionsManager::Start() {
  slowUpdateCountdown = SlowUpdatePeriod;
  defoultTic = TweakingTic;
}

void PlayerInteractionsManager::OnDestroy() {
  // Only the registered facade clears the reference, so destroying a duplicate leaves the real one
  // reachable.
  if (registered.Get() == this) registered.Reset();
}

// Looked up on each call rather than cached, and null when the object carries no vehicle half, so
// callers test the result. The cast is there because the lookup is made from const methods too.
PlayerVehicleSide* PlayerInteractionsManager::VehicleSide() const {
  return const_cast<PlayerInteractionsManager*>(this)->GetComponent<PlayerVehicleSide>();
}

void PlayerInteractionsManager::FixedUpdate() {
  slowUpdateCountdown -= engine::Time::deltaTime();
  if (slowUpdateCountdown > 0) return;
  // Adding the period instead of resetting to it carries the overshoot over and keeps the average
  // rate. With 0.01 left and a step of 0.03 the countdown goes to -0.02, then to 0.08, so the next
  // scan comes a little sooner.
  slowUpdateCountdown += SlowUpdatePeriod;
  // The countdown keeps running in a vehicle; only the scan is skipped.
  if (inVehicle) return;
  if (PlayerVehicleSide* side = VehicleSide()) side->SlowUpdate();
}

// ---------------------------------------------------------------- buttons

void PlayerInteractionsManager::ShowButton(engine::SceneObject* button, bool on) {
  // SetActive is called only on a real change, since the scan may ask for the same state many
  // times a second.
  if (button && button->activeSelf() != on) button->SetActive(on);
}

bool PlayerInteractionsManager::GetInButtonShown() const {
  const engine::SceneObject* b = GetInVehicleButton.Get();
  return b && b->activeSelf();
}

bool PlayerInteractionsManager::GetOutButtonShown() const {
  const engine::SceneObject* b = GetOutVehicleButton.Get();
  return b && b->activeSelf();
}

// For a transformer hero nothing changes, not even the stored states. Otherwise both buttons must
// be set, as the request covers the pair.
void PlayerInteractionsManager::SwitchInOutVehicleButtons(bool vehicleIn, bool vehicleOut, bool wait) {
  if (PlayerCharacter* hero = player_.Get(); hero && hero->IsTransformerHero()) return;
  if (!GetInVehicleButton || !GetOutVehicleButton) {
    engine::log::Warning("GetOutButton or GetInButton is not set");
    return;
  }
  // Stored before the choice between waiting and acting at once, so a cool-down already running
  // ends with this newest state.
  currentStateForGetInButton = vehicleIn;
  if (PlayerVehicleSide* side = VehicleSide(); side && side->HasLastDrivableVehicle())
    side->SwitchSpriteForLastVehicle();
  if (wait || outFromCar) {
    // Each button waits out its own cool-down, then takes the state last asked
    // for. Only an explicit wait starts the cool-downs over: the vehicle scan
    // asks again every 0.1 s while the player is just out, and restarting them
    // then would keep both buttons waiting for good.
    requestedGetOut = vehicleOut;
    // A request without wait starts a cool-down only if none is running. Its state is already
    // stored, so a running one needs no restart to pick it up.
    if (wait || !getInCoolDown.running()) {
      engine::StopRoutine(this, getInCoolDown);
      getInCoolDown = engine::StartRoutine(this, ButtonAfterCoolDown(true));
    }
    if (wait || !getOutCoolDown.running()) {
      engine::StopRoutine(this, getOutCoolDown);
      getOutCoolDown = engine::StartRoutine(this, ButtonAfterCoolDown(false));
    }
    return;
  }
  ShowButton(GetInVehicleButton.Get(), vehicleIn);
  ShowButton(GetOutVehicleButton.Get(), vehicleOut);
}

// The states are read after the wait, not when the routine starts. If the get-in button is asked
// for at 0 s and refused by a scan at 4.9 s, it is hidden at 5 s.
engine::Routine PlayerInteractionsManager::ButtonAfterCoolDown(bool getIn) {
  co_await engine::WaitForSeconds(waitingTimeForVehicleButtons);
  if (getIn) {
    ShowButton(GetInVehicleButton.Get(), currentStateForGetInButton);
  } else {
    ShowButton(GetOutVehicleButton.Get(), requestedGetOut);
    // Ends the just-out phase: from here on, requests without wait act at once again. Only the
    // get-out routine does this, so stopping it without a restart would leave requests delayed.
    outFromCar = false;
  }
}

// Asks for get-in shown and get-out hidden once the cool-down ends. Clearing inVehicle lets the
// scan run again, while outFromCar makes its requests update the stored states instead of the
// buttons.
void PlayerInteractionsManager::ResetGetInOutButtons() {
  SwitchInOutVehicleButtons(true, false, true);
  sitInVehicle = false;
  outFromCar = true;
  inVehicle = false;
}

// ---------------------------------------------------------------- the vehicle half

void PlayerInteractionsManager::GetIntoVehicle() {
  if (PlayerVehicleSide* side = VehicleSide()) side->GetIntoVehicle();
}

void PlayerInteractionsManager::GetOutFromVehicle(bool isRaggdol) {
  if (PlayerVehicleSide* side = VehicleSide()) side->GetOutFromVehicle(isRaggdol);
}

void PlayerInteractionsManager::InteractionWithVehicle() {
  if (PlayerVehicleSide* side = VehicleSide()) side->InteractionWithVehicle();
}

void PlayerInteractionsManager::RemoveObstacles() {
  if (PlayerVehicleSide* side = VehicleSide()) side->RemoveObstacles();
}

void PlayerInteractionsManager::ClearNearestVehicle() {
  if (PlayerVehicleSide* side = VehicleSide()) side->ClearNearestVehicle();
}

void PlayerInteractionsManager::DieInCar() {
  // The vehicle half expects a player who is in a vehicle, so a death on foot stops here.
  if (!inVehicle) return;
  if (PlayerVehicleSide* side = VehicleSide()) side->DieInCar();
}

bool PlayerInteractionsManager::IsDrivingAVehicle() const {
  const PlayerVehicleSide* side = VehicleSide();
  return side && side->IsDrivingAVehicle();
}

// The order matters: a driven vehicle comes before a ragdoll, and a ragdoll before the hero's own
// transform. With no vehicle and no hero the result is the zero vector, which a caller can't tell
// from a real position at the origin.
engine::Vector3 PlayerInteractionsManager::GetPlayerPosition() const {
  engine::Vector3 at(0);
  if (const PlayerVehicleSide* side = VehicleSide(); side && side->DrivenVehiclePosition(at)) return at;
  PlayerCharacter* hero = player_.Get();
  if (!hero) return at;
  if (const engine::Transform* hips = hero->LyingRagdollHips()) return hips->position();
  // PlayerCharacter is an interface, so the transform is reached by casting to the component that
  // implements it.
  if (auto* c = dynamic_cast<engine::Component*>(hero)) return c->transform()->position();
  return at;
}

bool PlayerInteractionsManager::InteractionsAllowed() const {
  // No massacre task exists in the game yet; the weapon check stands alone.
  const PlayerCharacter* hero = player_.Get();
  // A missing hero counts as allowed; only a recharging weapon forbids interactions.
  return !(hero && hero->WeaponIsRecharging());
}

// ---------------------------------------------------------------- teleport

bool PlayerInteractionsManager::TeleportPlayerToPosition(const engine::Vector3& position,
                                                         const engine::Quaternion& rotation) {
  if (!player_) return false;
  // At most one teleport is pending: a newer request replaces one that still waits. True means
  // that the routine was started, not that the hero has arrived.
  engine::StopRoutine(this, m_TeleportCoroutine);
  m_TeleportCoroutine = engine::StartRoutine(this, Teleport(position, rotation));
  return true;
}

bool PlayerInteractionsManager::TeleportPlayerToPosition(const engine::Vector3& position) {
  // The hero's present rotation is not kept; this fixed one replaces it.
  return TeleportPlayerToPosition(position, engine::Quaternion(1, 0, 0, 0));
}

bool PlayerInteractionsManager::TeleportPlayerToPosition(const engine::Transform* target) {
  if (!target) return false;
  // The target is read now, so if it moves while the teleport waits, the hero still goes to the
  // old place.
  return TeleportPlayerToPosition(target->position(), target->rotation());
}

// Position and rotation are taken by value because the routine outlives the call that started it.
engine::Routine PlayerInteractionsManager::Teleport(engine::Vector3 position, engine::Quaternion rotation) {
  // A copy of the reference, so the teleport stays with this hero even if SetPlayer hands over
  // another during the wait.
  engine::InterfaceRef<PlayerCharacter> hero = player_;
  auto busy = [this, &hero] {
    PlayerCharacter* h = hero.Get();
    // A destroyed hero counts as not busy, which ends the wait; the null check after the loop then
    // leaves without moving anything.
    return h && (inVehicle || h->IsGettingInOrOut() || h->LyingRagdollHips() != nullptr);
  };
  while (busy()) co_await engine::WaitForSeconds(0.25f);
  auto* c = dynamic_cast<engine::Component*>(hero.Get());
  if (!c) co_return;
  engine::SceneObject* o = c->gameObject();
  // Position and rotation both change while the object is off, and it comes back on only when both
  // are set.
  o->SetActive(false);
  o->transform()->SetPosition(position);
  o->transform()->SetRotation(rotation);
  o->SetActive(true);
  co_await engine::WaitFrames{1};
}
