// The hero's side of vehicles: the walk to a door, the body switched off and
// on around the seat, the animated or instant entry, the exit with its door
// test, the seat's hit entity and the jump-out of a moving vehicle.
#include <cmath>

#include "camera/CameraManager.h"
#include "combat/AimedWeapon.h"
#include "combat/RangedWeapon.h"
#include "combat/WeaponController.h"
#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternions.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/DontGoThroughThings.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerVehicleSide.h"

using engine::Vector3;

namespace {
// Leaves out the square root, so whatever the result is compared with must be a squared length
// too: points 3 apart give 9.
float SqrDistance(const Vector3& a, const Vector3& b) {
  const Vector3 d = a - b;
  return engine::math::Dot(d, d);
}
}  // namespace

// ---------------------------------------------------------------- the walk to the door

engine::NavMeshAgent* Player::Agent() {
  // Looked up on first use and then kept. The result is null for a hero without the component, so
  // callers test it.
  if (!agent) agent = GetComponent<engine::NavMeshAgent>();
  return agent.Get();
}

// Arms the walk that MoveToCarStep then carries out. With the vehicle or the door missing,
// MoveToCar becomes false, so such a call also ends a walk already under way. Old direction
// samples stay in the array, but a count of 0 keeps them out of the next mean.
void Player::StartMoveToCar(HeroVehicle* vehicle, engine::SceneObject* door) {
  auto* owner = vehicle ? dynamic_cast<engine::Object*>(vehicle) : nullptr;
  carToEnter = engine::InterfaceRef<HeroVehicle>(vehicle, owner);
  CarToMove = door;
  MoveToCar = vehicle && door;
  MoveToCarTimer = 0;
  velocityFilterCount = 0;
}

// Leaves MoveToCarTimer as it stands, because GetInOutVehicle reads it later to choose between the
// animated and the instant entry. Obstacles are left to the caller.
void Player::EndMoveToCar() {
  MoveToCar = false;
  if (engine::NavMeshAgent* a = Agent(); a && a->enabled()) a->SetEnabled(false);
}

// The early return keeps a call made outside a walk from removing obstacles.
void Player::AbortMoveToCar() {
  if (!MoveToCar) return;
  EndMoveToCar();
  if (PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance()) facade->RemoveObstacles();
}

// One step of the walk. Unless it ends early, it writes a flat unit direction, or zero, to move.
// Each call adds a full deltaTime to the timer, so two calls in one frame would halve the timeout.
void Player::MoveToCarStep() {
  PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance();
  HeroVehicle* vehicle = carToEnter.Get();
  const engine::SceneObject* door = CarToMove.Get();
  if (!vehicle || !door || !facade) {
    EndMoveToCar();
    return;
  }
  MoveToCarTimer += engine::Time::deltaTime();
  const Vector3 at = transform()->position();
  if (vehicle->Speed() > BlocketMoveToCarSpeed) {
    // A rolling car never times the walk out.
    MoveToCarTimer = 0;
  } else if (MoveToCarTimer >= MoveToCarTimeout && vehicle->IsAbleToEnter()) {
    // Timed out at the door of a standing vehicle. The timer stays at or above MoveToCarTimeout,
    // and that value makes GetInOutVehicle seat him without the animation. While the vehicle can't
    // be entered the walk simply goes on.
    EndMoveToCar();
    facade->InteractionWithVehicle();
    return;
  }
  // Measured to the vehicle's root and in plain distance, unlike the door test further down, which
  // is squared and measured to the door.
  if (engine::math::Distance(at, vehicle->VehicleRoot()->position()) > RangeToStop) {
    EndMoveToCar();
    return;
  }
  // Any movement input takes control back from the automatic walk.
  if (inputs.moveInput.x != 0 || inputs.moveInput.y != 0) {
    EndMoveToCar();
    facade->RemoveObstacles();
    return;
  }
  const Vector3 target = door->transform()->position();
  // The fallback is a straight line to the door, used when there is no agent, no mesh under it or
  // no path yet.
  Vector3 steer = target;
  if (engine::NavMeshAgent* a = Agent()) {
    // The agent only plans: the body keeps walking under the locomotion controller.
    // The mesh comes with the scene's start; a scene without one is baked here, once, as a fallback.
    if (!engine::NavMesh::HasData()) {
      // Remembers the last scene a bake was tried for. Without it, a scene whose bake yields no
      // data would be baked again on every step.
      static int triedScene = 0;
      const engine::Scene* scene = gameObject()->scene();
      if (scene && scene->handle != triedScene) {
        triedScene = scene->handle;
        engine::log::Warning("scene \"{}\" has no navigation mesh for the walk to a car (its data asks for no "
                             "\"bakeNavigation\"); baking one now",
                             scene->name);
        engine::NavMesh::BuildAllFromScene();
      }
    }
    if (!a->enabled()) a->SetEnabled(true);
    // The destination is set anew on each step because the door moves with the vehicle. The
    // steering target is the next corner of the path, not its end.
    if (a->isOnNavMesh() && a->SetDestination(target) && a->hasPath()) steer = a->steeringTarget();
  }
  Vector3 unused(0);
  // DistanceForDoor is in squared units: a value of 4 means within 2 of the door. The offset is
  // required by the call but has no use on the way in.
  if (SqrDistance(at, target) <= DistanceForDoor && vehicle->IsAbleToEnter() &&
      !vehicle->IsDoorBlockedOffset(BlockedLayerMask.value, transform(), unused, true)) {
    EndMoveToCar();
    facade->InteractionWithVehicle();
  }
  // The height is dropped so that a door point above the ground doesn't tilt the direction. A
  // steer of (3, 1, 4) from the origin becomes (3, 0, 4), length 5, and gives (0.6, 0, 0.8).
  // Standing right on the target gives zero instead of a division by zero.
  Vector3 towards = steer - at;
  towards.y = 0;
  const float length = engine::math::Magnitude(towards);
  move = SmoothVelocityVector(length > 1e-5f ? towards / length : Vector3(0));
}

// Averages the latest directions and scales the mean back to length 1, so turns at path corners
// are softened without slowing him. Samples (1, 0) and (0, 1) give a mean of (0.5, 0.5) and a
// result of about (0.71, 0, 0.71). Opposite samples cancel out, and he gets zero.
Vector3 Player::SmoothVelocityVector(const Vector3& v) {
  // Shifts from the oldest end down, so no sample is overwritten before it has been copied. The
  // newest one sits at index 0.
  for (int i = VelocityFilterSamples - 1; i > 0; --i) velocityFilter[i] = velocityFilter[i - 1];
  velocityFilter[0] = engine::Vector2(v.x, v.z);
  // Until the filter is full the mean covers just the samples taken so far, so the first step goes
  // straight in its own direction. The count is at least 1 here, which keeps the division below
  // valid.
  if (velocityFilterCount < VelocityFilterSamples) ++velocityFilterCount;
  engine::Vector2 sum(0, 0);
  for (int i = 0; i < velocityFilterCount; ++i) sum += velocityFilter[i];
  const engine::Vector2 mean = sum / static_cast<float>(velocityFilterCount);
  const float length = std::sqrt(mean.x * mean.x + mean.y * mean.y);
  if (length <= 0.00001f) return Vector3(0);
  return Vector3(mean.x / length, 0, mean.y / length);
}

// ---------------------------------------------------------------- in and out

void Player::SetBodyForSeat(bool seated) {
  if (AnimationController* c = animController.Get()) c->SetEnabled(!seated);
  // The collider, the DontGoThroughThings and the rigidbody are looked up once and kept. JumpOut
  // switches the same references back on without a lookup of its own.
  if (!collider) collider = GetComponent<engine::Collider>();
  if (engine::Collider* c = collider.Get()) c->SetEnabled(!seated);
  if (!dontGoThroughThings) dontGoThroughThings = GetComponent<DontGoThroughThings>();
  if (DontGoThroughThings* d = dontGoThroughThings.Get()) d->SetEnabled(!seated);
  if (engine::SceneObject* sensor = CharacterSensor.Get()) sensor->SetActive(!seated);
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* rb = rigidbody.Get(); rb && !IsTransformer) {
    // Cleared on the way in, so his walking speed isn't kept for the moment the body is freed
    // again.
    if (seated) rb->SetVelocity(Vector3(0));
    rb->isKinematic = seated;
  }
}

// Entry when isInOut is true, exit when false. The body is switched first, then either the
// animated or the instant way is taken, and the driver and the event come last.
void Player::GetInOutVehicle(bool isInOut, bool force, HeroVehicle* vehicle, bool crash) {
  if (!vehicle) return;
  AnimationController* controller = animController.Get();
  engine::Animator* animator = controller ? controller->MainAnimator() : nullptr;
  ::WeaponController* weapons = GetWeaponController();
  SetBodyForSeat(isInOut);
  if (!isInOut) {
    // EnterToVehicleInstantly leaves the animator off, so an exit has to turn it on before
    // anything is played on it.
    if (animator) animator->SetEnabled(true);
    if ((crash || !vehicle->HasExitAnimation()) && weapons) weapons->ShowWeapon();
  } else {
    // The hero's own component stays off in the seat. ForcedOutOfTheVehicle, JumpOut and
    // ReleaseFromSeat are the ways here that turn it on again.
    SetEnabled(false);
    if (weapons) weapons->HideWeapon();
  }

  Vector3 offset(0);
  bool animated = true;
  if (!isInOut) {
    // The door test has to stay first in this condition. It is the call that can fill offset, and
    // with crash in front of it the short circuit would skip it and ForcedOutOfTheVehicle would
    // work with a zero offset.
    if (vehicle->IsDoorBlockedOffset(BlockedLayerMask.value, transform(), offset, false) || crash ||
        !vehicle->HasExitAnimation()) {
      ForcedOutOfTheVehicle(offset, vehicle);
      animated = false;
    }
  } else if (!(MoveToCarTimer < MoveToCarTimeout && vehicle->HasEnterAnimation())) {
    // Taken when the vehicle has no enter animation or the walk used up its time: with a timeout
    // of 5, a timer of 5.02 ends here. The timer is then cleared so that the next entry may be
    // animated.
    EnterToVehicleInstantly(vehicle);
    MoveToCarTimer = 0;
    animated = false;
  }
  if (animated) {
    vehicle->SetAnimateGetInOut(true);
    // On entry offset is still zero, so the side is the one he stands on. On exit it is judged
    // from the shifted position, and he is put at that side's exit before the animation starts.
    const bool isLeft = vehicle->PointOnTheLeft(transform()->position() + offset);
    if (!isInOut && !IsTransformer) transform()->SetPosition(vehicle->GetExitPosition(isLeft));
    if (controller) controller->GetInOutVehicle(vehicle->GetVehicleType(), isInOut, force, isLeft, false, false);
  }

  if (!isInOut) vehicle->ResetDriver();
  if (weapons) weapons->CheckReloadOnWakeUp();
  // Comes last, when the body, the driver and the weapon have already been dealt with.
  PlayerGetInOutVehicleEvent(isInOut);
}

// Seats him without an animation. A vehicle that controls the player's animations gets him at the
// door point with the animator off, and the trigger and the hip snap are left out.
void Player::EnterToVehicleInstantly(HeroVehicle* vehicle) {
  vehicle->SetAnimateGetInOut(false);
  AnimationController* controller = animController.Get();
  engine::Animator* animator = controller ? controller->MainAnimator() : nullptr;
  if (animator) animator->SetEnabled(false);
  if (!IsTransformer)
    if (const engine::SceneObject* door = vehicle->EnterPoint(0)) {
      transform()->SetPosition(door->transform()->position());
      transform()->SetRotation(engine::Quaternion(1, 0, 0, 0));
    }
  if (vehicle->IsControlsPlayerAnimations()) return;
  if (controller) controller->SetGetInTrigger(vehicle->GetVehicleType());
  if (animator) animator->SetEnabled(false);
  if (PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance())
    if (PlayerVehicleSide* side = facade->VehicleSide()) side->SnapHipsToSeat();
}

// Puts him outside at once, at the vehicle root plus offset, and detaches him first so that he no
// longer moves with the vehicle. ExitAnimStart and ExitAnimEnd run back to back, which takes the
// controller through its exit steps with no animation in between.
void Player::ForcedOutOfTheVehicle(const Vector3& offset, HeroVehicle* vehicle) {
  transform()->SetParent(nullptr, true);
  AnimationController* controller = animController.Get();
  if (engine::Animator* animator = controller ? controller->MainAnimator() : nullptr) animator->Rebind();
  vehicle->SetAnimateGetInOut(false);
  SetEnabled(true);
  transform()->SetPosition(vehicle->VehicleRoot()->position() + offset);
  if (controller) {
    controller->ExitAnimStart();
    controller->ExitAnimEnd();
  }
}

// ---------------------------------------------------------------- the seat's hit entity

void Player::ProceedDriverStatus(HeroVehicle* vehicle, bool isGettingIn, float delayedActivateTime) {
  PoolManager* pool = PoolManager::Instance();
  if (!isGettingIn) {
    // Returning the object is enough: the pool's before-return event runs OnDriverStatusReturned,
    // which unsubscribes and clears the fields.
    if (engine::SceneObject* o = initiatedDriverStatusGO.Get(); o && pool) pool->ReturnToPool(o);
    return;
  }
  if (!vehicle || !pool) return;
  if (!DriverStatusPrefab) {
    engine::log::Warning("{}: Player has no DriverStatusPrefab; the seat takes no hits", gameObject()->name);
    return;
  }
  // One seat at a time: a status still out (a missed get-out) goes back first.
  if (engine::SceneObject* old = initiatedDriverStatusGO.Get()) pool->ReturnToPool(old);
  // The old status has to be back before this point, since its return clears the same fields that
  // are filled below.
  engine::SceneObject* o = pool->GetFromPool(DriverStatusPrefab.Get());
  auto* status = o->GetComponent<HitEntity>();
  if (!status) {
    // Given back before the throw, or the object would stay out of the pool with nobody holding
    // it.
    pool->ReturnToPool(o);
    throw std::runtime_error(gameObject()->name + ": the DriverStatusPrefab template " + DriverStatusPrefab->name +
                             " has no hit entity");
  }
  pool->AddBeforeReturnEvent(o, {this, &Player::OnDriverStatusReturned});
  Vector3 position(0), euler(0);
  vehicle->PlayerDriverStatusPose(position, euler);
  // Parented first and then posed in local space, so the status rides along with the vehicle.
  o->transform()->SetParent(vehicle->VehicleRoot(), false);
  o->transform()->SetLocalPosition(position);
  o->transform()->SetLocalRotation(engine::math::Euler(euler.x, euler.y, euler.z));
  InitiatedDriverStatus = status;
  initiatedDriverStatusGO = o;
  seatVehicle = engine::InterfaceRef<HeroVehicle>(vehicle, dynamic_cast<engine::Object*>(vehicle));
  // The forwarding holds the vehicle weakly and not the hero: either may be gone first.
  driverStatusDamageHandler = status->DamageEvent.Add([seat = seatVehicle](float damage, HitEntity* owner) {
    if (HeroVehicle* v = seat.Get()) v->OnDriverStatusDamageEvent(damage, owner);
  });
  // Other kinds of hit entity are accepted too and just go without this setup.
  if (auto* seat = dynamic_cast<SeatEntity*>(status)) seat->Init(gameObject(), vehicle->DriverIsVulnerable());
  vehicle->SetCurrentDriver(status);
  if (delayedActivateTime > 0) {
    o->SetActive(false);
    // The lambda captures nothing on purpose: its temporary object is gone before the wait ends,
    // while parameters are copied into the coroutine and live as long as it does.
    engine::StartRoutine(this, [](engine::Ref<engine::SceneObject> seat, float delay) -> engine::Routine {
      co_await engine::WaitForSeconds(delay);
      if (engine::SceneObject* s = seat.Get()) s->SetActive(true);
    }(initiatedDriverStatusGO, delayedActivateTime));
  }
}

// Contains no wait of its own. It turns the status on at once and does nothing when none is out.
void Player::DelayedDriverStatusActivator() {
  if (engine::SceneObject* o = initiatedDriverStatusGO.Get()) o->SetActive(true);
}

void Player::OnDriverStatusReturned(engine::SceneObject* statusObject) {
  // A return of some other status must not clear the one now in use.
  if (statusObject != initiatedDriverStatusGO.Get()) return;
  // A handler of -1 means not subscribed. Left in place, the subscription would go on sending hits
  // to this vehicle after the pool gave the status to another driver.
  if (HitEntity* status = InitiatedDriverStatus.Get(); status && driverStatusDamageHandler >= 0)
    status->DamageEvent.Remove(driverStatusDamageHandler);
  driverStatusDamageHandler = -1;
  initiatedDriverStatusGO.Reset();
  // The pooled status may next sit under an NPC driver: keeping it would heal him with the hero.
  InitiatedDriverStatus.Reset();
  seatVehicle = {};
}

// ---------------------------------------------------------------- jumping out

void Player::JumpOutFromVehicle(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll,
                                bool lookOnVehicleFirst, bool jumpInAir, bool revertYRotateOnFinish,
                                HeroVehicle* vehicle) {
  (void)lookOnVehicleFirst;
  if (IsTransformer) return;
  // The routine sleeps between its steps and the vehicle may be destroyed meanwhile, so it gets a
  // reference it can test rather than the bare pointer.
  engine::InterfaceRef<HeroVehicle> kept(vehicle, vehicle ? dynamic_cast<engine::Object*>(vehicle) : nullptr);
  // A second jump replaces the first, so two routines never move the hero at once.
  engine::StopRoutine(this, jumpOutRoutine);
  jumpOutRoutine = engine::StartRoutine(
      this, JumpOut(canWakeUp, animationTimeLength, isReplaceOnRagdoll, jumpInAir, revertYRotateOnFinish, kept));
  if (vehicle) vehicle->ResetDriver();
}

engine::Routine Player::JumpOut(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool jumpInAir,
                                bool revertYRotateOnFinish, engine::InterfaceRef<HeroVehicle> vehicle) {
  // Stays set through both waits, so IsGettingInOrOut reports the whole jump.
  jumpingOut = true;
  AnimationController* controller = animController.Get();
  engine::Animator* animator = controller ? controller->MainAnimator() : nullptr;
  if (controller) {
    controller->SetTweakStart(false);
    controller->SetEnabled(true);
    controller->ExitAnimStart();
  }
  if (animator) animator->SetEnabled(true);
  // Without a vehicle the car animation is used.
  const VehicleType kind = vehicle ? vehicle->GetVehicleType() : VehicleType::Car;
  if (controller) controller->GetInOutVehicle(kind, false, false, true, true, jumpInAir);
  co_await engine::WaitForFixedUpdate{};

  if (HeroVehicle* v = vehicle.Get())
    if (const engine::SceneObject* point = v->JumpOutPoint(); point && !IsDead())
      transform()->SetPosition(point->transform()->position());
  using Game::Character::CameraManager;
  if (CameraManager* cameras = CameraManager::Instance())
    if (engine::Transform* hips = GetHips()) cameras->SetCameraTarget(hips);
  // For this long the body is still switched off as in the seat; the lines after it undo
  // SetBodyForSeat piece by piece.
  co_await engine::WaitForSeconds(animationTimeLength);

  transform()->SetParent(nullptr, true);
  if (engine::Collider* c = collider.Get()) c->SetEnabled(true);
  if (engine::Rigidbody* rb = rigidbody.Get()) rb->isKinematic = false;
  SetEnabled(true);
  if (engine::SceneObject* sensor = CharacterSensor.Get()) sensor->SetActive(true);
  if (controller) controller->ExitAnimEnd();
  if (DontGoThroughThings* d = dontGoThroughThings.Get()) d->SetEnabled(true);
  ResetRotation();
  // Turns him to face the opposite way.
  if (revertYRotateOnFinish) transform()->SetRotation(engine::math::LookRotation(-transform()->forward()));
  // Must be cleared before the ragdoll takes over, because that ends this routine and the flag
  // would stay set.
  jumpingOut = false;

  if (isReplaceOnRagdoll) {
    // Three times the vehicle's velocity plus a small lift: at (10, 0, 0) the throw is (30, 0.2,
    // 0). With the vehicle gone only the lift remains.
    const Vector3 throwVelocity = [&] {
      HeroVehicle* v = vehicle.Get();
      const engine::Rigidbody* body = v ? v->MainRigidbody() : nullptr;
      return (body ? body->velocity() * 3.0f : Vector3(0)) + Vector3(0, 1, 0) * 0.2f;
    }();
    // Last: the ragdoll takes the hero's object out of play, and this routine with it.
    ReplaceOnRagdoll(canWakeUp, false);
    if (engine::Transform* hips = GetRagdollHips()) {
      if (CameraManager* cameras = CameraManager::Instance()) cameras->SetCameraTarget(hips);
      if (auto* rb = hips->gameObject()->GetComponent<engine::Rigidbody>())
        rb->AddForce(throwVelocity, engine::ForceMode::VelocityChange);
    }
  } else if (CameraManager* cameras = CameraManager::Instance()) {
    cameras->SetCameraTarget(transform());
  }
}

// ---------------------------------------------------------------- as the code below sees the hero

HitEntity* Player::FindCollisionDriver(const engine::Collision& collision) {
  // The collider's own object is asked first, and the collision's object stands in when there is
  // no collider. The result is null for anything without a VehicleShell.
  const engine::SceneObject* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  const auto* shell = other ? other->GetComponent<VehicleShell>() : nullptr;
  return shell ? shell->GetVehicleDriver() : nullptr;
}

engine::Transform* Player::LyingRagdollHips() const { return const_cast<Player*>(this)->GetRagdollHips(); }

bool Player::WeaponIsRecharging() const {
  auto* weapons = const_cast<Player*>(this)->GetWeaponController();
  // No weapon, or one that isn't ranged, counts as not recharging.
  const auto* ranged = weapons ? dynamic_cast<const RangedWeapon*>(weapons->CurrentWeapon()) : nullptr;
  return ranged && ranged->IsRecharging;
}

bool Player::IsGettingInOrOut() const {
  const AnimationController* controller = animController.Get();
  return jumpingOut || (controller && controller->IsGettingInOrOut());
}

// Switches the hero back on where he is. It neither detaches nor moves him and tells the vehicle
// nothing, so that is up to the caller.
void Player::ReleaseFromSeat() {
  SetBodyForSeat(false);
  AnimationController* controller = animController.Get();
  if (engine::Animator* animator = controller ? controller->MainAnimator() : nullptr) animator->SetEnabled(true);
  if (::WeaponController* weapons = GetWeaponController()) weapons->ShowWeapon();
  SetEnabled(true);
}
