/*
 * Binds the hero to the scene's managers, then drives him from FixedUpdate: a snapshot of the
 * buttons becomes a camera-relative move vector and a move state, which go with the attack record
 * into charInput for the animation controller. Two states are kept: defMoveState is the lasting
 * base, flying or not, and state is what the current buttons make of it. Camera and input may
 * appear later than the hero, so they are looked up again each step until found.
 */
#include "hero/Player.h"

#include <cmath>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "camera/Effects/EffectManager.h"
#include "camera/Effects/Shakes.h"
#include "combat/TargetManager.h"
#include "combat/WeaponController.h"
#include "combat/WeaponHolder.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/DontGoThroughThings.h"
#include "hero/PlayerInitializer.h"
#include "hero/PlayerSetuper.h"
#include "hero/PlayerSetuperHelper.h"
#include "hero/Rope.h"
#include "hero/SurfaceSensor.h"
#include "npc/EntityManager.h"
#include "npc/RagdollStatus.h"
#include "player/PlayerInteractionsManager.h"
#include "ui/Controls.h"
#include "ui/DangerIndicator.h"
#include "ui/InputManager.h"
#include "ui/MiniMap.h"
#include "ui/UniversalYesNoPanel.h"

using engine::Vector2;
using engine::Vector3;
using Game::Character::CameraManager;
using Game::Character::Input::InputManager;
using Game::Character::Input::InputType;

ENGINE_REFLECT(Player, Human) {
  t.Field("WalkByDefault", &Player::WalkByDefault);
  t.Field("MoveToCar", &Player::MoveToCar);
  t.Field("CarToMove", &Player::CarToMove);
  t.Field("MoveToCarTimer", &Player::MoveToCarTimer);
  t.Field("BlockedLayerMask", &Player::BlockedLayerMask);
  t.Field("stats", &Player::stats);
  t.Field("StaminaPerSprint", &Player::StaminaPerSprint);
  t.Field("StaminaPerFlySprint", &Player::StaminaPerFlySprint);
  t.Field("StaminaPerSwim", &Player::StaminaPerSwim);
  t.Field("StaminaPerJump", &Player::StaminaPerJump);
  t.Field("StaminaRefillDelay", &Player::StaminaRefillDelay);
  t.Field("UseSuperLandingExplosion", &Player::UseSuperLandingExplosion);
  t.Field("LandingExplosionPrefab", &Player::LandingExplosionPrefab);
  t.Field("LandingExplosionOffset", &Player::LandingExplosionOffset);
  t.Field("TriggerSpeed", &Player::TriggerSpeed);
  t.Field("TriggerSpeedMults", &Player::TriggerSpeedMults);
  t.Field("DriverStatusPrefab", &Player::DriverStatusPrefab);
  t.Field("CharacterSensor", &Player::CharacterSensor);
  t.Field("FlySounds", &Player::FlySounds);
  t.Method("ResetMoveState", &Player::ResetMoveState);
  t.Method("ResetRotation", &Player::ResetRotation);
}

namespace {

// The sprint's camera shake loops for as long as the sprint lasts.
void SprintShake(bool on) {
  using Game::Character::CameraEffects::EffectManager;
  EffectManager* effects = EffectManager::Instance();
  if (!effects) return;
  // Stopping never makes one: the rig may be going away with the scene.
  auto* shake = on ? effects->Create<Game::Character::CameraEffects::SprintShake>()
                   : effects->GetComponent<Game::Character::CameraEffects::SprintShake>();
  // On a stop this also covers a shake that was never created.
  if (!shake) return;
  if (on) {
    shake->Loop = true;
    shake->Play();
  } else if (shake->Playing()) {
    shake->Stop();
  }
}
bool IsAimState(Player::MoveState s) { return s == Player::MoveState::Aim || s == Player::MoveState::FlyAim; }
}  // namespace

// ---------------------------------------------------------------- set-up

void Player::Start() {
  Human::Start();
  // The number is static, so one lookup serves every hero; -1 means not looked up yet.
  if (smallDynamicLayerNumber == -1) smallDynamicLayerNumber = engine::Layers::NameToLayer("SmallDynamic");
  playerInteractionsManager = PlayerInteractionsManager::Instance();
  // Only the first start records the position, so a later one cannot move the fallback respawn
  // point to wherever he then stands.
  if (!startPositionKnown_) {
    startPosition_ = transform()->position();
    startPositionKnown_ = true;
  }
  if (!initialized_) SetUpHero();
}

// Makes sure an initializer exists and runs it before the camera and the map are pointed at him.
// With a setuper helper the managers are bound through it; otherwise only the camera target and
// the minimap target are set.
void Player::SetUpHero() {
  // No player manager sets this character up: it binds itself to the scene and runs its own initializer.
  PlayerInitializer* initializer = GetComponent<PlayerInitializer>();
  if (!initializer) initializer = gameObject()->AddComponent<PlayerInitializer>();
  initializer->Initialaize();
  if (PlayerSetuperHelper* helper = GetComponent<PlayerSetuperHelper>()) {
    PlayerSetuper::SetUpManagers(helper, nullptr);
  } else {
    if (CameraManager* cameras = CameraManager::Instance()) cameras->SetCameraTarget(transform());
    if (MiniMap* map = MiniMap::Instance()) map->SetTarget(gameObject());
  }
}

void Player::Initialization(bool setUpHealth) {
  Human::Initialization(setUpHealth);
  // The stats must be loaded before UpdateStats, which derives health, regeneration and defences
  // from them.
  stats.Init();
  UpdateStats();
  EntityManager::Instance().RegisterPlayer(this);
  // The yes/no dialog offers a dead hero's choices on its buttons.
  Game::UI::UniversalYesNoPanel::IsPlayerDead = [self = engine::Ref<Player>(this)] {
    // The reference is checked on every call, so a hero who no longer exists counts as not dead.
    const Player* hero = self.Get();
    return hero && hero->IsDead();
  };
  dontGoThroughThings = GetComponent<DontGoThroughThings>();
  if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
  if (!collider) collider = GetComponent<engine::Collider>();
  if (CameraManager* cameras = CameraManager::Instance())
    if (engine::Camera* camera = cameras->RigCamera.Get()) cam = camera->gameObject();
  if (InputManager::HasInstance()) inputManager = &InputManager::Instance();
  if (::WeaponHolder* weapon = WeaponController()) weapon->Hold();
  UpdateOnFallImpact();
  state = MoveState::Default;
  // Set up once per hero template: a second set-up must not charge a jump twice.
  if (!initialized_)
    if (AnimationController* controller = animController.Get())
      controller->JumpEvent.Add([this] { ChangeStaminaForJump(); });
  if (engine::ParticleEmitter* ring = WaterEffect.Get()) ring->emit = false;
  // Set last, because the jump subscription above depends on it still being false on the first
  // run.
  initialized_ = true;
}

void Player::OnEnable() {
  Human::OnEnable();
  PlayerEnableEvent();
  // A ragdoll or a vehicle seat may have left the capsule lying down.
  if (AnimationController* controller = animController.Get())
    if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(GetComponent<engine::Collider>()))
      if (capsule->direction != 1) {
        capsule->direction = 1;
        capsule->center = controller->verticalCapsule;
      }
}

void Player::OnDisable() {
  // Falling into a ragdoll (or leaving play) ends the sprint, and its shake with it.
  SprintShake(false);
  PlayerDisableEvent();
}

// ---------------------------------------------------------------- the step

void Player::FixedUpdate() {
  Human::FixedUpdate();
  HeightLimit();
  Swim();
  // Seated, the surface sensor runs the check: once a step is enough.
  if (!(playerInteractionsManager && playerInteractionsManager->inVehicle)) IsDrowning = CheckDrowning();
  WaterRing();
  // A remote hero gets the height, water and drowning steps above, but no input, camera or
  // movement command from here.
  if (Remote()) return;
  AnimationController* controller = animController.Get();
  if (!controller) return;

  CameraManager* cameras = CameraManager::Instance();
  // Taken afresh each step because the camera can change modes; SetCameraConfig acts on this one
  // and does nothing while it is null.
  mode = cameras ? cameras->GetCurrentCameraMode() : nullptr;
  if (!cam && cameras)
    if (engine::Camera* camera = cameras->RigCamera.Get()) cam = camera->gameObject();
  if (!inputManager && InputManager::HasInstance()) inputManager = &InputManager::Instance();

  // One snapshot serves the whole step: ComputeMove, UpdateMoveState and the command below all
  // read it, so they cannot disagree about a button.
  ReadInputs();
  ProceedStamina();
  Health.DoFixedUpdate();
  ComputeMove();
  Footsteps();
  // Forward and strafe both at full would give a length of about 1.41; cutting it to 1 keeps
  // diagonals from being faster, while a half-pushed stick stays slower.
  if (engine::math::Magnitude(move) > 1) move = engine::math::Normalize(move);
  const bool walkHeld = inputManager ? inputManager->GetInput<bool>(InputType::Walk, false) : false;
  // The button inverts the default: with WalkByDefault off, holding it halves the move; with it
  // on, holding it gives full speed and letting go halves it.
  move *= (walkHeld != WalkByDefault) ? 0.5f : 1.0f;

  const bool dead = IsDead();
  if (dead && cameras) {
    // The mode is requested only while another one is active, so a dead hero does not restart it
    // every step.
    CameraMode* current = cameras->GetCurrentCameraMode();
    if (!current || current->Type() != Game::Character::Modes::Type::Dead)
      cameras->TrySetMode(Game::Character::Modes::Type::Dead, false);
  }
  if (inputs.reset) ResetFromInput();

  ::WeaponHolder* weapon = WeaponController();
  const bool fireHeld = inputManager ? inputManager->GetInput<bool>(InputType::Fire, false) : false;
  const bool aimHeld = inputManager ? inputManager->GetInput<bool>(InputType::Aim, false) : false;
  const bool attack = fireHeld && !dead && controller->CanShootInCurrentState();
  // Aiming needs a ranged weapon and either solid ground or flight; shooting the rope takes
  // precedence over it.
  const bool aim = aimHeld && !dead && !inputs.shootRope && (controller->AnimOnGround() || IsFlying()) && weapon &&
                   weapon->CurrentWeaponIsRanged();

  // Firing holds the crosshair where it is: it slides onto a target (and reddens) only between shots.
  if (auto* aimManager = Game::Character::CharacterController::TargetManager::Instance())
    if (aimManager->UseAutoAim()) {
      aimManager->MoveCrosshair = !attack && aimManager->AutoAimTarget() != nullptr;
      aimManager->ColorCrosshair = aimManager->MoveCrosshair;
    }

  // Settled before the move state, because UpdateMoveState reads the attack record and may enter
  // an aim state from it.
  AttackState& record = UpdateAttackState(attack);
  if (record.CanAttack && weapon) weapon->Attack();

  const MoveState previous = state;
  UpdateMoveState(aim);

  // nearWalls remembers the last answer, so the configuration is set only on a change. Away from
  // the walls it returns to the flight configuration that fits the current state. A state change
  // in the same step is handled after this and has the last word.
  if (controller->FlyNearWalls() && !nearWalls) {
    SetCameraConfig("SuperFlyNearWalls");
    nearWalls = true;
  } else if (!controller->FlyNearWalls() && nearWalls) {
    SetCameraConfig(state == MoveState::FlySprint ? "SuperFlySprint" : "SuperFly");
    nearWalls = false;
  }
  if (state != previous) {
    SetCameraConfig(CameraConfigFor(state, record));
    // Only the ground sprint shakes the camera; going from Sprint to FlySprint stops the shake.
    if (state == MoveState::Sprint)
      SprintShake(true);
    else if (previous == MoveState::Sprint)
      SprintShake(false);
  }
  // Panel 1 belongs to flight and panel 0 to the default state. Passing states such as Aim or
  // Sprint leave the panel as it is, so the buttons do not change under the player's fingers.
  if (state != previous && (state == MoveState::Fly || state == MoveState::Default))
    Game::GlobalComponent::Controls::SetControlsSubPanel(Game::GlobalComponent::ControlsType::Character,
                                                         state == MoveState::Fly ? 1 : 0);

  record.Aim = IsAimState(state);
  if (weapon) weapon->Aim(record.Aim);
  // A point 100 units from his position along the look direction, so the controller gets a place
  // to look at and not an angle.
  lookPos = transform()->position() + LookVector() * LookDistance;
  const bool seated = playerInteractionsManager && playerInteractionsManager->inVehicle;
  // The controller receives this same record by pointer, so clearing it here keeps attack and aim
  // out of the movement command while he walks to a car, sits in one or swims.
  if (MoveToCar || seated || IsSwiming) {
    record.MeleeAttackState = MeleeAttackState::None;
    record.RangedAttackState = RangedAttackState::None;
    record.Aim = false;
    record.CanAttack = false;
  }

  // camMove is the world-space direction after the clamp and the walk factor; inputMove is the raw
  // stick, with forward in y.
  charInput.camMove = move;
  charInput.inputMove = Vector3(inputs.moveInput.x, inputs.moveInput.y, 0);
  charInput.lookPos = lookPos;
  charInput.crouch = state == MoveState::Crouch;
  charInput.jump = inputs.jump && !MoveToCar;
  charInput.die = dead;
  charInput.reset = inputs.reset;
  charInput.smoothAimRotation = false;
  charInput.aimTurn = false;
  charInput.sprint = inputs.sprint && !MoveToCar;
  charInput.shootRope = inputs.shootRope;
  charInput.fly = IsFlying();
  charInput.AttackState = &record;
  controller->Move(charInput);
}

void Player::ReadInputs() {
  const InputManager* hub = inputManager.Get();
  if (!hub) {
    // Without an input hub everything goes back to neutral, so a button held when the hub vanished
    // does not stay pressed.
    inputs = Inputs{};
    return;
  }
  inputs.crouch = hub->GetInput<bool>(InputType::Crouch, false);
  inputs.moveInput = hub->GetInput<Vector2>(InputType::Move, Vector2(0, 0));
  inputs.sprint = hub->GetInput<bool>(InputType::Sprint, false);
  inputs.reset = hub->GetInput<bool>(InputType::Reset, false);
  inputs.jump = hub->GetInput<bool>(InputType::Jump, false);
  inputs.shootRope = hub->GetInput<bool>(InputType::ShootRope, false);
  inputs.fly = hub->GetInput<bool>(InputType::Fly, false);
}

void Player::ComputeMove() {
  // The walk to a car door steers on its own; outside it the stick is camera-relative.
  Vector3 forward(0, 0, 1), right(1, 0, 0);
  if (const engine::SceneObject* c = cam.Get()) {
    forward = c->transform()->forward();
    right = c->transform()->right();
  }
  if (IsFlying()) {
    // In flight the camera's pitch is kept, so pushing forward while looking up climbs.
    camForward = forward;
  } else {
    // On the ground the pitch is removed and the length restored: looking 60 degrees down leaves a
    // flat length of 0.5, which would otherwise halve his speed.
    const Vector3 flat(forward.x, 0, forward.z);
    // Looking straight down leaves no horizontal forward: keep the last one.
    if (engine::math::Magnitude(flat) > 1e-5f) camForward = engine::math::Normalize(flat);
  }
  move = inputs.moveInput.y * camForward + inputs.moveInput.x * right;
  // Runs last so that the walk to the car overrides the stick.
  if (MoveToCar) MoveToCarStep();
}

void Player::UpdateMoveState(bool aim) {
  AnimationController* controller = animController.Get();
  const AttackState& record = GetAttackState();
  // The branches are in order of priority: sprint, aim, crouch, the flight toggle, then the base
  // state. needToSwitchDefMoveState is set by a toggle and shuts out the first three until the
  // last branch clears it.
  if (inputs.sprint && !inputs.fly && !needToSwitchDefMoveState) {
    if (IsFlying())
      state = MoveState::FlySprint;
    else if (controller && controller->AnimOnGround())
      state = MoveState::Sprint;
    else
      state = MoveState::Default;
  } else if ((aim || record.Aim) && !needToSwitchDefMoveState) {
    state = IsFlying() ? MoveState::FlyAim : MoveState::Aim;
  } else if (inputs.crouch && !needToSwitchDefMoveState) {
    state = MoveState::Crouch;
  } else if (controller && controller->useSuperFly && inputs.fly && controller->CanStartSuperFly()) {
    // Only a new press toggles: a held button would otherwise flip flight
    // back and forth every interval.
    const float now = static_cast<float>(engine::Time::time());
    // After a toggle at 10.0 a press at 10.2 is too early, but takes effect if still held past
    // 10.3. The field starts at -1000, so the first press is not delayed.
    if (!needToSwitchDefMoveState && now - moveStateSwitchTime > FlyToggleInterval) {
      if (IsFlying())
        ResetMoveState();
      else
        defMoveState = MoveState::Fly;
      // The toggle changes only defMoveState here, so IsFlying answers differently at once, while
      // state follows when the button is released and the last branch copies it.
      needToSwitchDefMoveState = true;
      moveStateSwitchTime = now;
    }
  } else {
    needToSwitchDefMoveState = false;
    state = defMoveState;
  }
}

const char* Player::CameraConfigFor(MoveState s, const AttackState& record) {
  switch (s) {
    case MoveState::Default:
      return "Default";
    case MoveState::Aim:
    case MoveState::FlyAim:
      // Both aim states share the choice: any ranged attack state gives "Aim", and None gives
      // "MeleeAim".
      return record.RangedAttackState != RangedAttackState::None ? "Aim" : "MeleeAim";
    case MoveState::Crouch:
      return "Crouch";
    case MoveState::Sprint:
      return "Sprint";
    case MoveState::Fly:
      return "SuperFly";
    case MoveState::FlySprint:
      return "SuperFlySprint";
  }
  return "Default";
}

void Player::SetCameraConfig(const char* name) {
  if (CameraMode* m = mode.Get()) m->SetCameraConfigMode(name);
}

// ---------------------------------------------------------------- operations

Vector3 Player::LookVector() const {
  const Vector3 heroForward = transform()->forward();
  const engine::SceneObject* c = cam.Get();
  if (!c) return heroForward;
  Vector3 v = c->transform()->forward();
  const float d = engine::math::Dot(v, heroForward);
  // A camera facing the hero is mirrored to his front, so he never looks behind himself. With his
  // forward at (0, 0, 1) and the camera's at (0.6, 0, -0.8), d is -0.8 and the result is (0.6, 0,
  // 0.8): the sideways part stays.
  if (d < 0) v -= 2 * d * heroForward;
  return v;
}

::WeaponHolder* Player::WeaponController() {
  // Found on first use and then cached; while there is no holder each call searches again and
  // returns null.
  if (!weaponController)
    if (::WeaponHolder* w = GetComponent<::WeaponHolder>())
      weaponController = engine::InterfaceRef<::WeaponHolder>(w, dynamic_cast<engine::Object*>(w));
  return weaponController.Get();
}

void Player::ResetMoveState() {
  // Only the base state is reset; state catches up in UpdateMoveState once no button holds another
  // one.
  defMoveState = MoveState::Default;
  if (AnimationController* controller = animController.Get()) controller->ResetDrag();
}

void Player::AddHealth(float amount) {
  Health.Change(amount);
  // Seated, the seat's entity takes his hits: it is healed with him.
  if (HitEntity* seat = InitiatedDriverStatus.Get()) seat->Health.Change(amount);
  // Lying in his ragdoll he is the ragdoll's health: a heal must reach what he gets up with.
  if (engine::SceneObject* ragdoll = CurrentRagdoll())
    if (auto* status = ragdoll->GetComponentInChildren<RagdollStatus>(true)) status->Health.Change(amount);
}

void Player::StopSprintShake() { SprintShake(false); }

void Player::UpdateStats() {
  const float health = stats.GetPlayerStat(StatsList::Health);
  Health.Setup(health, health);
  Health.RegenPerSecond = stats.GetPlayerStat(StatsList::HealthRegeneration);
  // The stat replaces the value this field had from the data.
  StaminaPerFlySprint = stats.GetPlayerStat(StatsList::SuperFlySprintStaminaCost);
  Defence.SetValue(DamageType::Bullet, stats.GetPlayerStat(StatsList::BulletsDefence));
  Defence.SetValue(DamageType::Energy, stats.GetPlayerStat(StatsList::EnergyDefence));
  Defence.SetValue(DamageType::Explosion, stats.GetPlayerStat(StatsList::ExplosionsDefence));
  stats.UpdateStats();
  if (AnimationController* controller = animController.Get()) controller->UpdatePlayerStats();
  // A transformer's weapons are left out of the stat update.
  if (::WeaponController* weapons = GetWeaponController())
    if (!IsTransformer) weapons->UpdatePlayerStats();
}

bool Player::ToHighToFly() const {
  const AnimationController* controller = animController.Get();
  return IsFlying() && controller && transform()->position().y > controller->MaxHigh();
}

void Player::HeightLimit() {
  static const std::string warning = "You are too hight. \u0421ome down!";
  DangerIndicator* indicator = DangerIndicator::Instance();
  if (ToHighToFly()) {
    // ToHighToFly is true only with a controller present, which is why animController needs no
    // check here. The damage is scaled by the step's length: a value of 50 over 0.02 seconds costs
    // 1 health before any defence.
    OnHit(DamageType::Instant, nullptr, animController->OverHighDamagePerTic() * engine::Time::deltaTime(), Vector3(0),
          Vector3(0), 0);
    if (indicator) indicator->Activate(warning);
    heightWarningShown = true;
  } else if (heightWarningShown) {
    // Only our own warning is taken down: the drowning one shares the panel.
    if (indicator) indicator->Deactivate();
    heightWarningShown = false;
  }
}

void Player::ResetRotation() {
  // Only the heading survives; pitch and roll are dropped, which stands him upright again.
  const float yaw = engine::math::EulerAngles(transform()->rotation()).y;
  transform()->SetRotation(engine::math::Euler(0, yaw, 0));
}
