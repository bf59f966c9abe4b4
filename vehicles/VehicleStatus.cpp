/*
 * Turns damage to a vehicle into smoke, then fire, and finally a wreck. OnHit lets the base take
 * the damage and recomputes the smoke from the remaining health; critical smoke starts the Burning
 * routine, which sends its own damage back through OnHit until the vehicle dies or Repair puts the
 * fire out. Death goes from OnDie through OnDieAction, which spawns the wreck and the blast, to
 * DeInitOnExplosion, which empties and releases the vehicle. Because vehicles are pooled, a
 * handler run before the return resets the flags, the health and the smoke for the next use.
 */
#include "vehicles/VehicleStatus.h"

#include <cmath>

#include "camera/Collision/CollisionMarkers.h"
#include "combat/Explosion.h"
#include "core/PoolManager.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "hero/DriverStatus.h"
#include "hero/Human.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DestroyedCar.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleSpecific.h"

using Game::Character::CollisionSystem::IgnoreCollision;

ENGINE_ENUM(SmokeState, {"None", SmokeState::None}, {"Low", SmokeState::Low}, {"Medium", SmokeState::Medium},
            {"Critical", SmokeState::Critical});

void Smoke::Reflect(engine::reflect::FieldList<Smoke>& t) {
  t.Field("SmokeState", &Smoke::SmokeState);
  t.Field("SmokeParticle", &Smoke::SmokeParticle);
}

ENGINE_REFLECT(VehicleStatus, HitEntity) {
  t.Field("IsArmored", &VehicleStatus::IsArmored);
  t.Field("AdditionalColliders", &VehicleStatus::AdditionalColliders);
  t.Field("DestroyReplace", &VehicleStatus::DestroyReplace);
  t.Field("DestroyOffset", &VehicleStatus::DestroyOffset);
  t.Field("SmokePoint", &VehicleStatus::SmokePoint);
  t.Field("CarSmokes", &VehicleStatus::CarSmokes);
  t.Field("Explosion", &VehicleStatus::Explosion);
  t.Field("ReplacementDestroyTime", &VehicleStatus::ReplacementDestroyTime);
  // On fire or not: seen in dumps and checks; a change lights or puts out the fire.
  t.Property<bool>(
      "burned", [](const VehicleStatus& s) { return s.IsBurning(); },
      [](VehicleStatus& s, bool on) {
        if (on == s.IsBurning()) return;
        if (on)
          s.IgniteCar();
        else
          s.Repair(0);
      });
  t.Method("IgniteCar", &VehicleStatus::IgniteCar);
}

namespace {
void PlayParticles(engine::SceneObject* o, bool play) {
  // Kept per thread so its memory is reused between calls; it is emptied before each search, so a
  // nested call would disturb the loop below.
  static thread_local std::vector<engine::ParticleSystem*> systems;
  systems.clear();
  o->GetComponentsInChildren<engine::ParticleSystem>(systems, true);
  for (engine::ParticleSystem* p : systems) {
    if (play)
      p->Play();
    else
      p->Stop();
  }
}
}  // namespace

// Found by a search up the parents and then cached; while there is no vehicle above, the search is
// repeated at each call.
DrivableVehicle* VehicleStatus::Vehicle() const {
  if (!rootDrivableVehicle) rootDrivableVehicle.Reset(GetComponentInParent<DrivableVehicle>());
  return rootDrivableVehicle.Get();
}

VehicleBody* VehicleStatus::RootVehicle() const { return Vehicle(); }

HitEntity* VehicleStatus::GetVehicleDriver() const {
  const DrivableVehicle* v = Vehicle();
  return v ? v->CurrentDriver.Get() : nullptr;
}

void VehicleStatus::Start() { Initialization(false); }

void VehicleStatus::OnEnable() {
  if (DrivableVehicle* v = Vehicle()) {
    // The handler is tied to the vehicle's root object, as that is what returns to the pool, not
    // this component's own object.
    if (!rootObject) rootObject.Reset(v->gameObject());
    PoolManager::Instance()->AddBeforeReturnEvent(rootObject.Get(), {this, &VehicleStatus::OnVehicleReturned});
  }
}

void VehicleStatus::Initialization(bool setUpHealth) {
  HitEntity::Initialization(setUpHealth);
  // Comes after the base call, because the smoke is worked out from the health which that call
  // sets up.
  if (setUpHealth) UpdateSmokeState();
  Dead = false;
  if (!MainCollider) MainCollider.Reset(GetComponent<engine::Collider>());
  // Taken again from the pool: the reset on return is registered for this drive too.
  if (Vehicle() && rootObject)
    PoolManager::Instance()->AddBeforeReturnEvent(rootObject.Get(), {this, &VehicleStatus::OnVehicleReturned});
}

void VehicleStatus::OnVehicleReturned(engine::SceneObject*) {
  Dead = false;
  burned = false;
  // A routine left running would go on into the vehicle's next use, so it is stopped and its
  // handle cleared.
  if (burning) engine::StopRoutine(this, burning);
  burning = {};
  HitEntity::Initialization(true);
  UpdateSmokeState();
}

float VehicleStatus::HealthShare() const { return Health.Max > 0 ? Health.Current / Health.Max : 0.0f; }

// Rounds to the nearest tenth: 0.37 becomes 3.7, then 4, then 0.4. Under the default rounding mode
// a tie goes to the even digit, so 0.25 gives 0.2.
float VehicleStatus::HealthProcent() const { return std::nearbyint(HealthShare() * 10.0f) / 10.0f; }

void VehicleStatus::OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
                          const engine::Vector3& hitVector, float defenceReduction) {
  // Only the player's vehicle carries a driving controller.
  const DrivableVehicle* v = Vehicle();
  // Noted before the base call, since a lethal hit releases the vehicle within it.
  const bool playersVehicle = v && v->Controller();
  HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
  // A lethal hit has sent the vehicle back to the pool, which set it up afresh.
  if (Dead || !gameObject()->activeInHierarchy()) return;
  UpdateSmokeState();
  // Needs the state just updated above. The fire's own damage also passes here, but IgniteCar
  // returns at once while burned is set, so no second routine starts.
  if (currentSmokeState == SmokeState::Critical) IgniteCar();
  // Burn damage comes with a null owner, so it never counts as an attack by the player.
  if (!playersVehicle && owner && owner == dynamic_cast<HitEntity*>(PlayerInteractionsManager::Player()))
    WorsenRelations();
}

// The first row whose limit lies below the share wins, so the rows have to run from the highest
// limit to the lowest. With limits of 0.5 and 0.2, for example, a share of 0.3 would take the
// second row, and exactly 0.2 would match neither. When no row matches, the current state stays.
SmokeState VehicleStatus::CalculateSmokeState(float share) const {
  for (const SmokeRate& r : SmokeRates)
    if (share > r.above) return r.state;
  return currentSmokeState;
}

engine::SceneObject* VehicleStatus::GetCurrentSmoke(SmokeState state) const {
  for (const Smoke& s : CarSmokes)
    if (s.SmokeState == state) return s.SmokeParticle.Get();
  return nullptr;
}

void VehicleStatus::ReturnSmoke() {
  if (engine::SceneObject* old = currentSmoke.Get()) {
    currentSmoke.Reset();
    PlayParticles(old, false);
    PoolManager::Instance()->ReturnToPool(old);
  }
}

void VehicleStatus::UpdateSmokeState() {
  // Without a SmokePoint the state is not updated either, so OnHit's test for critical smoke goes
  // on seeing the old one.
  if (!SmokePoint) return;
  const SmokeState next = CalculateSmokeState(HealthShare());
  if (next == currentSmokeState) return;
  // Stored before the template is looked up: a state with no smoke of its own still counts for
  // ignition and still removes the old smoke.
  currentSmokeState = next;
  ReturnSmoke();
  engine::SceneObject* smokeTemplate = GetCurrentSmoke(next);
  if (!smokeTemplate) return;
  engine::SceneObject* smoke = PoolManager::Instance()->GetFromPool(smokeTemplate);
  smoke->transform()->SetParent(SmokePoint->transform(), false);
  smoke->transform()->SetLocalPosition(engine::Vector3(0));
  smoke->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  currentSmoke.Reset(smoke);
  PlayParticles(smoke, true);
}

void VehicleStatus::IgniteCar() {
  if (!gameObject()->activeInHierarchy() || burned) return;
  // Set before the routine starts, because its loop runs only while burned is true and its hits
  // lead back into this method.
  burned = true;
  if (DrivableVehicle* v = Vehicle())
    if (VehicleController* c = v->Controller()) c->DisableEngine();
  burning = engine::StartRoutine(this, Burning());
}

engine::Routine VehicleStatus::Burning() {
  while (burned && !Dead) {
    // The damage comes before the wait, so the first portion does not wait for a period to pass.
    OnHit(DamageType::Instant, nullptr, BurnDamage, transform()->position(), transform()->up(), 0);
    co_await engine::WaitForSeconds(BurnPeriod);
  }
}

// Puts the fire out whatever the amount. Repair(0) leaves the health as it is, so a vehicle still
// in the critical state catches fire again at its next hit.
void VehicleStatus::Repair(float amount) {
  Health.Change(amount);
  UpdateSmokeState();
  if (burned) {
    burned = false;
    if (burning) engine::StopRoutine(this, burning);
    burning = {};
    if (DrivableVehicle* v = Vehicle())
      if (VehicleController* c = v->Controller()) c->EnableEngine();
  }
}

void VehicleStatus::WorsenRelations() {
  // The faction manager's reaction to the player attacking a driver comes with
  // the relations update; until then a hit on a traffic car changes nothing.
}

void VehicleStatus::OnDie() {
  // Keeps a vehicle that is already dead from leaving a second wreck and blast.
  if (Dead) return;
  OnDieAction(false);
}

void VehicleStatus::OnDieAction(bool notDie) {
  if (notDie) return;
  DrivableVehicle* v = Vehicle();
  // The player's seat is emptied by the blast's own exit below, which lets him
  // out first and then lets him die: killing him here would get him out twice.
  auto* seat = v ? dynamic_cast<Game::Enemy::DriverStatus*>(v->CurrentDriver.Get()) : nullptr;
  if (v && v->CurrentDriver && !(seat && seat->IsPlayer)) {
    HitEntity* driver = v->CurrentDriver.Get();
    // Handed on before Die, so the driver's death is put down to whoever last hit the vehicle.
    driver->LastHitOwner = LastHitOwner;
    driver->Die(LastHitOwner.Get());
  }
  HitEntity::OnDie();
  if (!v) return;
  const engine::Transform* vt = v->transform();
  // Cleared so that, when there is no DestroyReplace, the blast's ignore list does not name the
  // wreck of an earlier use.
  destroyedObject.Reset();
  if (DestroyReplace) {
    engine::SceneObject* wreck =
        PoolManager::Instance()->GetFromPool(DestroyReplace.Get(), vt->position() + DestroyOffset, vt->rotation());
    destroyedObject.Reset(wreck);
    if (auto* rb = wreck->GetComponent<engine::Rigidbody>()) {
      rb->AddForce(engine::Vector3(0, 1, 0) * DeadVelocity);
      // Scaled by the damage, so a heavier last hit throws the wreck harder: along the same
      // vector, damage of 100 pushes twice as hard as 50.
      rb->AddForce(LastHitVector * LastDamage);
      engine::Random& r = engine::Random::Global();
      rb->AddTorque(engine::Vector3(r.Range(-DeadVelocity, DeadVelocity), r.Range(-DeadVelocity, DeadVelocity),
                                    r.Range(-DeadVelocity, DeadVelocity)));
    }
    // A DestroyedCar takes care of its own delayed clean-up; a plain wreck is returned by the
    // pool's timer. Both use the same delay.
    if (auto* wreckParts = wreck->GetComponent<DestroyedCar>()) {
      wreckParts->Init();
      wreckParts->DeInitWithDelay(ReplacementDestroyTime);
    } else {
      PoolManager::Instance()->ReturnToPoolWithDelay(wreck, ReplacementDestroyTime);
    }
  }
  if (Explosion) {
    engine::SceneObject* blast = PoolManager::Instance()->GetFromPool(Explosion.Get(), vt->position(), vt->rotation());
    if (auto* boom = blast->GetComponent<Game::Effects::Explosion>()) {
      // Blamed on whoever dealt the last hit; the wreck and the car's own shell stand in the blast unhurt.
      engine::SceneObject* const ignored[] = {destroyedObject.Get(), gameObject()};
      boom->Init(LastHitOwner.Get(), ignored);
    } else {
      engine::log::Error("{}: the Explosion template {} has no Explosion component", v->gameObject()->name,
                         Explosion->name);
      PoolManager::Instance()->ReturnToPool(blast);
    }
  }
  // Comes last because the wreck and the blast above are placed from the vehicle's transform,
  // which has to be still in place.
  DeInitOnExplosion();
}

void VehicleStatus::DeInitOnExplosion() {
  DrivableVehicle* v = Vehicle();
  if (!v) return;
  v->GetOut();
  v->DeInit();
  ReturnSmoke();
  PlayerCharacter* hero = PlayerInteractionsManager::Player();
  if (auto* heroPart = dynamic_cast<engine::Component*>(hero)) {
    engine::Transform* ht = heroPart->transform();
    bool inside = false;
    // Walks the whole parent chain, as the hero may sit at any depth below the vehicle, not just
    // directly under it.
    for (const engine::Transform* t = ht->parent(); t; t = t->parent())
      if (t == v->transform()) inside = true;
    if (inside) {
      // Detached before DestroyVehicle below, or he would go away together with the vehicle he
      // hangs under.
      ht->SetParent(nullptr, true);
      // One unit to the vehicle's left: at (10, 0, 5) with right (1, 0, 0) he is put at (9, 0, 5).
      ht->SetPosition(v->transform()->position() - v->transform()->right());
      if (auto* heroEntity = dynamic_cast<HitEntity*>(hero)) heroEntity->Die();
      if (auto* human = dynamic_cast<Human*>(hero); human && !human->IsTransformer)
        if (engine::SceneObject* ragdoll = human->CurrentRagdoll()) {
          // Each body of the ragdoll gets the same impulse, towards the side he was put out on;
          // lighter bodies gain more speed from it.
          std::vector<engine::Rigidbody*> bodies;
          ragdoll->GetComponentsInChildren(bodies);
          for (engine::Rigidbody* rb : bodies)
            rb->AddForce(-v->transform()->right() * CorpseVelocityPower, engine::ForceMode::Impulse);
        }
      if (PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance()) facade->ResetGetInOutButtons();
    }
  }
  // Reached whether or not a hero was inside, and kept last because the steps above still read the
  // vehicle's transform.
  v->DestroyVehicle();
}

void VehicleStatus::SetCameraIgnoreCollision() {
  auto add = [this](engine::SceneObject* o) {
    // An object that already has a marker is skipped and not recorded, so repeated calls add
    // nothing and the removal below leaves markers from elsewhere in place.
    if (!o || o->GetComponent<IgnoreCollision>()) return;
    ignoreCollisionsInstance.emplace_back(o->AddComponent<IgnoreCollision>());
  };
  add(gameObject());
  for (auto& o : AdditionalColliders) add(o.Get());
  if (DrivableVehicle* v = Vehicle())
    PoolManager::Instance()->AddBeforeReturnEvent(v->gameObject(),
                                                  {this, &VehicleStatus::OnVehicleReturnedDropMarkers});
}

void VehicleStatus::OnVehicleReturnedDropMarkers(engine::SceneObject*) { RemoveCameraIgnoreCollision(); }

void VehicleStatus::RemoveCameraIgnoreCollision() {
  for (auto& marker : ignoreCollisionsInstance)
    if (engine::Behaviour* m = marker.Get()) engine::Destroy(m);
  ignoreCollisionsInstance.clear();
}
