// The hero knocked down, killed and brought back: his ragdoll, his death as the
// death manager reports it, and the resurrection that puts every part of him
// back in play.
#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "combat/RagdollGetUp.h"
#include "combat/WeaponController.h"
#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routine/Routine.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/Rope.h"
#include "hero/SurfaceSensor.h"
#include "player/PlayerInteractionsManager.h"
#include "player/death/PlayerDieManager.h"
#include "ui/Controls.h"
#include "ui/InputManager.h"
#include "ui/MiniMap.h"

using engine::Vector3;
using Game::Character::CameraManager;
using Game::Character::Input::InputManager;
using Game::Character::Input::InputType;

namespace {

RagdollGetUp* GetUpOf(engine::SceneObject* ragdoll) {
  return ragdoll ? ragdoll->GetComponentInChildren<RagdollGetUp>(true) : nullptr;
}

// Owned by the pool, which stays in play while the hero's own object is switched off.
engine::Routine ResetWhileDown(engine::Ref<Player> hero, bool* watched) {
  while (true) {
    co_await engine::WaitForFixedUpdate{};
    Player* p = hero.Get();
    if (!p || p->gameObject()->activeSelf()) break;  // up again: his own step reads the slot
    if (InputManager::HasInstance() && InputManager::Instance().GetInput<bool>(InputType::Reset, false)) {
      p->ResetFromInput();
      break;
    }
  }
  if (hero.Get()) *watched = false;
}

}  // namespace

void Player::ReplaceOnRagdoll(bool canWakeUp, engine::SceneObject*& initRagdoll, bool isDrowning) {
  StopSprintShake();
  AnimationController* controller = animController.Get();
  if (!controller || !controller->KeepFlyingAfterRagdoll()) ResetMoveState();
  Human::ReplaceOnRagdoll(canWakeUp, initRagdoll, isDrowning);
  if (CurrentRagdoll()) WatchResetWhileDown();
}

void Player::WatchResetWhileDown() {
  if (resetWatched_) return;
  PoolManager* pool = PoolManager::Instance();
  if (!pool) return;
  resetWatched_ = true;
  engine::StartRoutine(pool, ResetWhileDown(this, &resetWatched_));
}

void Player::OnDie() {
  if (Dead) return;
  OnDieAction(false);
}

void Player::OnDieAction(bool notDie) {
  if (notDie) return;
  // Set first, so the hit entity's own death step (its registry and kill
  // reports) stays silent: the death manager tells of the hero's death.
  Dead = true;
  PlayerInteractionsManager* facade = PlayerInteractionsManager::Instance();
  if (facade && facade->inVehicle) {
    facade->DieInCar();
    return;
  }
  Human::OnDie();
  if (PlayerDieManager* deaths = PlayerDieManager::Instance()) deaths->OnPlayerDie();
}

void Player::OnDieSpecific() {
  if (engine::SceneObject* ragdoll = CurrentRagdoll()) {
    engine::Transform* hips = GetRagdollHips();
    // Already lying: his get-up controller keeps the body, marked dead, and never lets it rise.
    if (RagdollGetUp* getUp = GetUpOf(ragdoll)) getUp->DeInitRagdoll(true, false, false, 0);
    // His own step, which would turn the camera to his death, does not run while
    // the body lies in his place: the camera circles the body from here.
    if (IsCurrentHero())
      if (CameraManager* cameras = CameraManager::Instance()) {
        if (hips) cameras->SetCameraTarget(hips);
        CameraMode* current = cameras->GetCurrentCameraMode();
        if (!current || current->Type() != Game::Character::Modes::Type::Dead)
          cameras->TrySetMode(Game::Character::Modes::Type::Dead, false);
      }
    return;
  }
  ReplaceOnRagdoll(false, IsSwiming);
}

void Player::ResetRagdoll() {
  if (RagdollGetUp* getUp = GetUpOf(CurrentRagdoll())) getUp->DeInitRagdoll(IsDead(), false, true, 0);
}

void Player::Resurrect() {
  AnimationController* controller = animController.Get();
  // 1. The entity, the body, the routines, the walk to a car.
  Human::Resurrect();
  ClearCurrentRagdoll();
  engine::StopAllRoutines(this);
  AbortMoveToCar();

  // 2. Back in play as a physical body.
  gameObject()->SetActive(true);
  transform()->SetParent(nullptr);
  if (!collider) collider = GetComponent<engine::Collider>();
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (engine::Collider* c = collider.Get()) c->SetEnabled(true);
  if (engine::Rigidbody* body = rigidbody.Get()) {
    body->isKinematic = false;
    body->SetVelocity(Vector3(0));
  }
  SetEnabled(true);

  // 3. Whole again.
  Dead = false;
  Health.Setup();
  stats.stamina.Setup();

  // 4. Weapon, animation and locomotion.
  CheckReloadOnWakeUp();
  if (controller) {
    if (engine::Animator* animator = controller->MainAnimator()) {
      animator->SetEnabled(true);
      animator->Rebind();
    }
    controller->SetEnabled(true);
    if (RopeNamespace::Rope* rope = controller->Rope()) rope->Disable();
    controller->Reset();
    controller->ClimbEnd();
  }

  // 5. The camera follows him in its start mode.
  if (CameraManager* cameras = CameraManager::Instance()) {
    cameras->SetCameraTarget(transform());
    cameras->ResetCameraMode();
    if (CameraMode* start = cameras->ActivateModeOnStart.Get()) start->SetCameraConfigMode("Default");
    if (CameraMode* current = cameras->GetCurrentCameraMode()) current->Reset();
  }

  // 6. Map, move state and the on-foot panel.
  if (MiniMap* map = MiniMap::Instance()) map->SetTarget(gameObject());
  ResetMoveState();
  Game::GlobalComponent::Controls::SetControlsSubPanel(Game::GlobalComponent::ControlsType::Character, 0);

  // 7. What he stood on and what he last touched are forgotten.
  if (controller) {
    if (SurfaceSensor* sensor = controller->GetSurfaceSensor()) sensor->Reset();
    controller->ResetCollisionNormal();
  }

  // 8. A transforming hero stands up as the robot.
  if (IsTransformer && controller) controller->ExitAnimEnd();
}

Vector3 Player::RespawnPosition() const {
  if (engine::World::Exists())
    if (engine::SceneObject* point = engine::World::Get().Find(RespawnPointName)) return point->transform()->position();
  return startPosition_;
}

void Player::ResetFromInput() {
  if (CameraManager* cameras = CameraManager::Instance()) cameras->ResetCameraMode();
  const bool wasDead = Dead;
  Resurrect();
  if (!wasDead) return;
  // Stands in for the death sequence's respawn: wherever he died (off the
  // block's edge too), he comes back on the block.
  const Vector3 at = RespawnPosition();
  if (engine::Rigidbody* body = rigidbody.Get()) body->SetPosition(at);
  transform()->SetPosition(at);
  ResetRotation();
  if (PlayerDieManager* deaths = PlayerDieManager::Instance()) deaths->ResetDeadEventTriggered();
}
