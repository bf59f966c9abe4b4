/*
 * Takes the hero from standing near a vehicle to its seat and back out, alive or dead. SlowUpdate
 * picks a candidate into LastDrivableVehicle and shows the button; GetIntoVehicle starts the
 * approach for that kind of vehicle; InteractionWithVehicle seats him. Update then slides him to
 * the enter point and LateUpdate blends his skeleton into the driver's pose. GetOutFromVehicle
 * undoes this by kind and ends in LeaveVehicle. The flags that tie the steps together, such as
 * inVehicle and MovePlayerToVehicle, live in PlayerInteractionsManager, and getting out is refused
 * while the slide or the blend still runs.
 */
#include "player/vehicles/PlayerVehicleInteractions.h"

#include <algorithm>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "core/RadioSwitch.h"
#include "engine/anim/Animator.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternions.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "hero/AnimationController.h"
#include "hero/Player.h"
#include "hero/SuperKick.h"
#include "hero/WaterSensor.h"
#include "player/PlayerInteractionsManager.h"
#include "player/death/PlayerDieManager.h"
#include "ui/Controls.h"
#include "ui/InGameLogManager.h"
#include "ui/MiniMap.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/SimpleWheelController.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleStatus.h"

using engine::Vector3;
using Game::Character::CameraManager;
using Game::GlobalComponent::InGameLogManager;
using Game::GlobalComponent::MessageType;

namespace {
engine::Ref<PlayerVehicleInteractions> registered;

// Bones are stored as references to scene objects but used as transforms; these two convert
// between the forms and let a null through.
engine::SceneObject* BoneObject(engine::Transform* t) { return t ? t->gameObject() : nullptr; }
engine::Transform* Bone(const engine::Ref<engine::SceneObject>& bone) { return bone ? bone->transform() : nullptr; }

// Saves the square root, so the limit it is compared with must be squared too.
float SqrDistance(const Vector3& a, const Vector3& b) {
  const Vector3 d = a - b;
  return engine::math::Dot(d, d);
}

// Looks at direct children only, not deeper, and returns the first one with that name.
engine::Transform* Child(engine::Transform* parent, const char* name) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i)
    if (engine::Transform* c = parent->GetChild(i); c->gameObject()->name == name) return c;
  return nullptr;
}
}  // namespace

ENGINE_REFLECT(PlayerVehicleInteractions, engine::Behaviour) {
  t.Field("LastDrivableVehicle", &PlayerVehicleInteractions::LastDrivableVehicle);
  t.Field("skeletonOfCharacter", &PlayerVehicleInteractions::skeletonOfCharacter);
  t.Field("characterHips", &PlayerVehicleInteractions::characterHips);
  t.Field("skeletonInVehicle", &PlayerVehicleInteractions::skeletonInVehicle);
  t.Field("driverHips", &PlayerVehicleInteractions::driverHips);
  t.Method("GetIntoVehicle", &PlayerVehicleInteractions::GetIntoVehicle);
  t.Method("GetOutFromVehicle", &PlayerVehicleInteractions::GetOutFromVehicle);
}

PlayerVehicleInteractions* PlayerVehicleInteractions::Instance() { return registered.Get(); }

void PlayerVehicleInteractions::Awake() {
  // The first one awake stays registered; a later one does not replace it.
  if (!registered) registered.Reset(this);
}

void PlayerVehicleInteractions::OnDestroy() {
  // The death handler captures this object, so it has to be taken off the hero before the object
  // goes.
  WatchHeroDeath(false);
  if (registered.Get() == this) registered.Reset();
}

PlayerInteractionsManager* PlayerVehicleInteractions::Facade() const {
  // A manager on the same object takes precedence over the global one. The cast lets a const
  // method call GetComponent.
  auto* f = const_cast<PlayerVehicleInteractions*>(this)->GetComponent<PlayerInteractionsManager>();
  return f ? f : PlayerInteractionsManager::Instance();
}

::Player* PlayerVehicleInteractions::Hero() const {
  // Null also when the current character is not a Player, so callers test the result before use.
  return dynamic_cast<::Player*>(PlayerInteractionsManager::Player());
}

// ---------------------------------------------------------------- candidates

void PlayerVehicleInteractions::NewNearestVehicle(DrivableVehicle* vehicle) {
  if (!vehicle) return;
  // The sensor reports the same vehicle again and again; the list keeps one entry for it.
  for (const auto& v : nearestVehicles)
    if (v.Get() == vehicle) return;
  nearestVehicles.emplace_back(vehicle);
}

void PlayerVehicleInteractions::NewNearestVehicle(engine::Component* vehicle) {
  // A component that is not a DrivableVehicle becomes null here and is dropped by the typed
  // overload.
  NewNearestVehicle(dynamic_cast<DrivableVehicle*>(vehicle));
}

void PlayerVehicleInteractions::AddObstacle(engine::Component* vehicle) {
  AddObstacle(dynamic_cast<DrivableVehicle*>(vehicle));
}

void PlayerVehicleInteractions::ClearNearestVehicle() { nearestVehicles.clear(); }

void PlayerVehicleInteractions::RemoveNearest(DrivableVehicle* vehicle) {
  std::erase_if(nearestVehicles, [vehicle](const engine::Ref<DrivableVehicle>& v) { return v.Get() == vehicle; });
}

void PlayerVehicleInteractions::AddObstacle(DrivableVehicle* vehicle) {
  if (!vehicle) return;
  // Remembered only if the vehicle reports that it took the mark, so RemoveObstacles calls back
  // just those vehicles.
  if (vehicle->AddObstacle()) vehiclesWithObstacles.emplace_back(vehicle);
}

void PlayerVehicleInteractions::RemoveObstacles() {
  for (auto& v : vehiclesWithObstacles)
    if (DrivableVehicle* vehicle = v.Get()) vehicle->RemoveObstacle();
  vehiclesWithObstacles.clear();
}

void PlayerVehicleInteractions::Offer(DrivableVehicle* vehicle) {
  // This reference is the offer as well as the vehicle being driven: the enter methods work on
  // whatever was offered last.
  LastDrivableVehicle = vehicle;
  if (PlayerInteractionsManager* f = Facade()) f->SwitchInOutVehicleButtons(true, false, false);
}

void PlayerVehicleInteractions::SlowUpdate() {
  PlayerInteractionsManager* f = Facade();
  ::Player* hero = Hero();
  if (!f || f->inVehicle || !hero) return;
  // Must come first: the code below uses the entries without testing them for null.
  std::erase_if(nearestVehicles, [](const engine::Ref<DrivableVehicle>& v) { return !v; });
  // A vehicle that no longer qualifies is not offered any more: the button goes
  // and so does the offer, unless the hero is on his way to its door.
  auto dropOffer = [&] {
    if (!hero->MoveToCar) LastDrivableVehicle.Reset();
    f->SwitchInOutVehicleButtons(false, false, false);
  };
  if (nearestVehicles.empty() || !f->InteractionsAllowed()) {
    dropOffer();
    return;
  }
  const Vector3 at = hero->transform()->position();
  auto distance = [&at](const DrivableVehicle* v) { return engine::math::Distance(at, v->transform()->position()); };
  // A lone candidate that can be entered is handled even while the hero walks to a door, so its
  // offer is renewed on the way. One that cannot be entered falls through to the general loop,
  // which offers nothing and so drops the offer.
  if (nearestVehicles.size() == 1 && nearestVehicles.front()->IsAbleToEnter()) {
    DrivableVehicle* only = nearestVehicles.front().Get();
    if (distance(only) < PlayerInteractionsManager::distanceForDisableGetIn) {
      Offer(only);
    } else {
      // Out of range means out of the list; the sensor adds the vehicle again if it is still
      // inside the trigger.
      RemoveNearest(only);
      dropOffer();
    }
    return;
  }
  // With several candidates the choice is frozen during the walk, or the target could change under
  // the hero's feet.
  if (hero->MoveToCar) return;
  // The first entry's distance is the limit for the whole pass, and a later match replaces an
  // earlier one. With enterable vehicles in range at 4, 5 and 3, the first is offered, the second
  // skipped and the third ends up as the offer.
  const float d0 = distance(nearestVehicles.front().Get());
  toRemove.clear();
  bool offered = false;
  for (auto& ref : nearestVehicles) {
    DrivableVehicle* v = ref.Get();
    const float d = distance(v);
    if (d >= PlayerInteractionsManager::distanceForDisableGetIn) {
      toRemove.push_back(v);
    } else if (d <= d0 && v->IsAbleToEnter()) {
      Offer(v);
      offered = true;
    }
  }
  // Removed after the loop, because erasing from the list while iterating over it would invalidate
  // the iteration.
  for (DrivableVehicle* v : toRemove) RemoveNearest(v);
  if (!offered) dropOffer();
}

void PlayerVehicleInteractions::SwitchSpriteForLastVehicle() {
  if (DrivableVehicle* v = LastDrivableVehicle.Get()) SwitchSpriteOnGetInButton(v->GetVehicleType());
}

void PlayerVehicleInteractions::SwitchSpriteOnGetInButton(VehicleType vehicleType) {
  PlayerInteractionsManager* f = Facade();
  engine::SceneObject* button = f ? f->GetInVehicleButton.Get() : nullptr;
  auto* image = button ? button->GetComponent<engine::ui::Image>() : nullptr;
  if (!image) return;
  const SpritesForGetInButton& s = f->GetInSprites;
  const std::string* name = nullptr;
  switch (vehicleType) {
    case VehicleType::Car:
      name = &s.Car;
      break;
    case VehicleType::Motorbike:
      name = &s.Motorbike;
      break;
    case VehicleType::Bicycle:
      name = &s.Bicycle;
      break;
    case VehicleType::Tank:
      name = &s.Tank;
      break;
    case VehicleType::Copter:
      name = &s.Copter;
      break;
    case VehicleType::Boat:
      name = &s.Boat;
      break;
    case VehicleType::Mech:
      name = &s.Mech;
      break;
    // These kinds have no icon of their own; the button keeps the one it shows.
    case VehicleType::Any:
    case VehicleType::Plane:
    case VehicleType::None:
      return;
  }
  // An unset name, or a sprite that is not found, also leaves the present icon in place.
  if (!name || name->empty()) return;
  if (engine::ui::SpritePtr sprite = engine::ui::Sprites::Find(*name)) image->sprite = sprite;
}

bool PlayerVehicleInteractions::IsDrivingAVehicle() const {
  const DrivableVehicle* v = LastDrivableVehicle.Get();
  // LastDrivableVehicle is set by a mere offer too, so what counts as driving is that the vehicle
  // has a controller.
  return v && v->Controller();
}

bool PlayerVehicleInteractions::DrivenVehiclePosition(Vector3& position) const {
  // When this returns false the caller's position is left untouched.
  if (!IsDrivingAVehicle()) return false;
  position = LastDrivableVehicle->transform()->position();
  return true;
}

// ---------------------------------------------------------------- the key and the door snap

void PlayerVehicleInteractions::Update() {
  PlayerInteractionsManager* f = Facade();
  if (!f) return;
  if (engine::CrossPlatformInput::GetButtonDown(GetInOutButtonName)) {
    // The key does what the button on screen offers, and only while it is offered.
    auto offered = [](const engine::SceneObject* button) { return !button || button->activeSelf(); };
    // A button that is missing counts as offered, so the key still works in a scene without it. A
    // hidden button blocks the key.
    if (f->inVehicle) {
      if (offered(f->GetOutVehicleButton.Get())) GetOutFromVehicle(false);
    } else if (offered(f->GetInVehicleButton.Get())) {
      GetIntoVehicle();
    }
  }

  // From here on it is the slide to the enter point, started by InteractionWithVehicle or
  // InstantEnterVehicle.
  if (!f->MovePlayerToVehicle) return;
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  // The flag has to be dropped when there is nothing left to slide or to slide to: while it is
  // set, both GetIntoVehicle and IsPossibleGetOut refuse.
  if (!v || !hero) {
    f->MovePlayerToVehicle = false;
    return;
  }
  engine::Transform* ht = hero->transform();
  const bool moto = v->GetVehicleType() == VehicleType::Motorbike;
  // Point 0 is the usual one, point 1 the right side of a motorbike. A forced entry uses point 3
  // except on a motorbike. A vehicle without the chosen point falls back to point 0, and without
  // that one the slide is given up.
  int door = moto && !v->PointOnTheLeft(ht->position()) ? 1 : 0;
  if (f->forceEnter && !moto) door = 3;
  const engine::SceneObject* point = v->EnterPoint(door);
  if (!point) point = v->EnterPoint(0);
  if (!point) {
    f->MovePlayerToVehicle = false;
    return;
  }
  const engine::Transform* target = point->transform();
  // Each frame covers a share of the distance still left: at a speed of 5, a frame of 0.02 s
  // covers a tenth of it. Such steps shrink and do not arrive by themselves, hence the snap below.
  ht->SetPosition(
      engine::math::Lerp(ht->position(), target->position(), engine::Time::deltaTime() * f->MovePlayerToVehicleSpeed));
  ht->SetRotation(engine::math::Slerp(ht->rotation(), target->rotation(), f->RotatePlayerToVehicleSpeed));
  // The limit is a squared distance, so the snap happens within about 0.32 units. The navigation
  // agent is switched off afterwards, so that it no longer has a say in where he stands.
  if (SqrDistance(ht->position(), target->position()) < 0.1f) {
    ht->SetPosition(target->position());
    ht->SetRotation(target->rotation());
    f->MovePlayerToVehicle = false;
    if (auto* agent = hero->GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
  }
}

// ---------------------------------------------------------------- the seat blend

void PlayerVehicleInteractions::LateUpdate() {
  PlayerInteractionsManager* f = Facade();
  ::Player* hero = Hero();
  AnimationController* controller = hero ? hero->AnimController() : nullptr;
  // The blend runs only while the animation controller has its tweak flag up; in other frames this
  // method does nothing.
  if (!f || !controller || !controller->TweakStart()) return;
  DrivableVehicle* v = LastDrivableVehicle.Get();
  // A running animator would write its own pose over the bones set below.
  if (engine::Animator* animator = controller->MainAnimator()) animator->SetEnabled(false);
  // Counts seconds up to tweakTimeOut, which WalkToDoor sets to 3. The first frame past the limit
  // ends the blend, resets the timer for the next ride and marks him as seated; the bones are
  // still moved once more in that frame.
  if (f->tweakTimer <= f->tweakTimeOut) {
    f->tweakTimer += engine::Time::deltaTime();
  } else {
    controller->SetTweakStart(false);
    f->tweakTimer = 0;
    f->sitInVehicle = true;
  }
  // The step comes from the vehicle; if the vehicle is gone, the last value stays in use.
  if (v) f->TweakingTic = v->ToSitPositionLerpTic;
  MoveCharacterToSitPosition(Bone(characterHips), Bone(driverHips), f->TweakingTic);
  TweakingSkeleton(Bone(characterHips), Bone(driverHips), f->TweakingTic);
}

void PlayerVehicleInteractions::MoveCharacterToSitPosition(engine::Transform* character, engine::Transform* sample,
                                                           float tic) {
  if (!character || !sample) return;
  // The hips become siblings of the seat's hips, so they ride along with the vehicle.
  // ResetCharacterHipsParent has to undo this before he leaves.
  if (character->parent() != sample->parent()) character->SetParent(sample->parent(), true);
  // A full step copies the pose exactly. Smaller steps close a share of the remaining gap on each
  // call: with 0.5 and a target at rest, an eighth of the gap is left after three calls.
  if (tic >= 1) {
    character->SetPosition(sample->position());
    character->SetRotation(sample->rotation());
    return;
  }
  character->SetPosition(engine::math::Lerp(character->position(), sample->position(), tic));
  character->SetRotation(engine::math::Slerp(character->rotation(), sample->rotation(), tic));
}

void PlayerVehicleInteractions::TweakingSkeleton(engine::Transform* character, engine::Transform* sample, float tic) {
  if (!character || !sample) return;
  // A bone is turned before its children, since turning it carries along those below. Only
  // rotations are copied, so the hero keeps his own proportions.
  character->SetRotation(tic >= 1 ? sample->rotation()
                                  : engine::math::Slerp(character->rotation(), sample->rotation(), tic));
  for (int i = 0; i < character->childCount(); ++i) {
    engine::Transform* bone = character->GetChild(i);
    // Bones are paired by name level by level; one without a namesake under the sample is left
    // alone together with its whole subtree.
    if (engine::Transform* namesake = Child(sample, bone->gameObject()->name.c_str()))
      TweakingSkeleton(bone, namesake, tic);
  }
  const DrivableVehicle* v = LastDrivableVehicle.Get();
  const VehicleType kind = v ? v->GetVehicleType() : VehicleType::Car;
  // On a bicycle or motorbike the hero counts as seated only when the timer in LateUpdate runs
  // out; elsewhere the first blended bone is enough. With no vehicle the kind is taken as Car.
  if (kind != VehicleType::Bicycle && kind != VehicleType::Motorbike)
    if (PlayerInteractionsManager* f = Facade()) f->sitInVehicle = true;
}

void PlayerVehicleInteractions::SnapHipsToSeat() {
  // A step of 1 puts hips and bones into the driver's pose in a single call, without the timed
  // blend.
  MoveCharacterToSitPosition(Bone(characterHips), Bone(driverHips), 1);
  TweakingSkeleton(Bone(characterHips), Bone(driverHips), 1);
}

void PlayerVehicleInteractions::StopTweakingSkeleton() {
  if (::Player* hero = Hero())
    if (AnimationController* c = hero->AnimController()) c->SetTweakStart(false);
}

void PlayerVehicleInteractions::ResetCharacterHipsParent() {
  engine::Transform* hips = Bone(characterHips);
  engine::Transform* root = Bone(skeletonOfCharacter);
  // Nothing to do when the hips still hang under his own skeleton, so the exit paths may call this
  // more than once.
  if (hips && root && hips->parent() != root) {
    hips->SetParent(root, false);
    // The hips' own pose under the skeleton is the template's: the animator takes it from there.
    hips->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  }
}

engine::Transform* PlayerVehicleInteractions::GetDriverHips(DrivableVehicle* vehicle) {
  // The chain runs from the controller to its specific part, the seat skeleton, "metarig" and
  // "hips". A gap at any step yields null. As a side effect skeletonInVehicle is set to the
  // metarig found, or cleared when there is none.
  const VehicleController* c = vehicle ? vehicle->Controller() : nullptr;
  const VehicleSpecific* specific = c ? c->Specific() : nullptr;
  engine::Transform* seat = specific ? specific->PlayerSkeleton() : nullptr;
  engine::Transform* metarig = Child(seat, "metarig");
  skeletonInVehicle = BoneObject(metarig);
  return Child(metarig, "hips");
}

void PlayerVehicleInteractions::SwitchSkeletons(bool on, bool isAnimatorRebind) {
  ::Player* hero = Hero();
  engine::Transform* root = Bone(skeletonOfCharacter);
  engine::Transform* seat = Bone(skeletonInVehicle);
  if (!hero || !root) return;
  if (on) {
    // Getting on places his skeleton beside the one in the seat; without a seat skeleton it stays
    // where it is.
    if (seat) root->SetParent(seat->parent(), true);
    return;
  }
  engine::SceneObject* model = hero->rootModel.Get();
  // Coming back, the skeleton goes under his model, or under the hero himself when no model is
  // set.
  root->SetParent(model ? model->transform() : hero->transform(), true);
  // The rebind waits until the skeleton is back under the hero, so that the animator meets the
  // bones where they will stay. Position and rotation are reset afterwards to clear what the seat
  // left in them.
  if (isAnimatorRebind) {
    if (AnimationController* c = hero->AnimController())
      if (engine::Animator* animator = c->MainAnimator()) animator->Rebind();
    root->SetLocalPosition(Vector3(0));
    root->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  }
}

// ---------------------------------------------------------------- getting in

bool PlayerVehicleInteractions::IsAbleToInteractWithVehicle() const {
  const DrivableVehicle* v = LastDrivableVehicle.Get();
  return v && v->IsAbleToEnter();
}

bool PlayerVehicleInteractions::IsReplaceOnRagdollAfterAnimation() const {
  const DrivableVehicle* v = LastDrivableVehicle.Get();
  return v && v->GetVehicleType() == VehicleType::Motorbike;
}

void PlayerVehicleInteractions::GetIntoVehicle() {
  PlayerInteractionsManager* f = Facade();
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  // Nothing below seats the hero by itself: the checks pass or the request is silently dropped,
  // and the kind of vehicle then decides between a walk to the door and sitting down at once.
  if (!f || !v || !hero) return;
  AnimationController* controller = hero->AnimController();
  if (controller && controller->TweakStart()) return;
  // He must be neither in a vehicle nor still sliding towards one, or a second entry would start
  // on top of the first.
  if (f->inVehicle || f->MovePlayerToVehicle) return;
  if (!v->IsAbleToEnter()) return;
  if (SuperKick::isInKickState) return;  // a kick under way finishes first
  if (!controller || !controller->AnimOnGround()) return;
  if (!hero->gameObject()->activeInHierarchy()) return;
  switch (v->GetVehicleType()) {
    case VehicleType::Car:
      GetInOutCar(true);
      AddObstacle(v);
      break;
    case VehicleType::Motorbike:
      GetInOutMoto(true, false);
      // The vehicle he walks to is marked as well, so his path leads round it to the enter point.
      // InteractionWithVehicle lifts the marks when he gets in.
      AddObstacle(v);
      break;
    case VehicleType::Bicycle:
      GetInOutBike(true);
      AddObstacle(v);
      break;
    case VehicleType::Copter:
      // A helicopter standing in water is refused, before he takes a step towards it.
      if (v->WaterSensor && v->WaterSensor->InWater()) return;
      GetInOutHelicopter(true);
      AddObstacle(v);
      break;
    case VehicleType::Tank:
      // Tanks and mechs are entered on the spot, so there is no path that would need obstacles.
      GetInOutTank(true);
      break;
    case VehicleType::Mech:
      GetInOutMech(true);
      break;
    case VehicleType::Any:
    case VehicleType::Boat:
    case VehicleType::Plane:
    case VehicleType::None:
      break;
  }
}

void PlayerVehicleInteractions::WalkToDoor(DrivableVehicle* vehicle, int door) {
  ::Player* hero = Hero();
  PlayerInteractionsManager* f = Facade();
  if (!hero || !f) return;
  hero->StartMoveToCar(vehicle, vehicle->EnterPoint(door));
  skeletonOfCharacter = BoneObject(hero->GetMetarig());
  // Upper limit in seconds for the seat blend that LateUpdate counts.
  f->tweakTimeOut = 3;
}

void PlayerVehicleInteractions::GetInOutCar(bool in) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  if (!v || !hero) return;
  if (in) {
    Vector3 offset(0);
    // With the door free he walks to it; with the door blocked he is seated directly from where he
    // stands.
    if (!v->IsDoorBlockedOffset(hero->BlockedLayerMask.value, hero->transform(), offset, true))
      WalkToDoor(v, 0);
    else
      InteractionWithVehicle();
    return;
  }
  VehicleController* c = v->Controller();
  // A car without a controller, or with one that does not allow an exit, is left as in a crash.
  const bool crash = !c || !c->EnabledToExit();
  const engine::Rigidbody* body = v->MainRigidbody();
  const float speed = body ? engine::math::Magnitude(body->velocity()) : 0.0f;
  // At DropFromSpeedCar or faster he jumps out, and this branch leaves the car unstopped. A car
  // without an exit animation takes the ordinary way out below at whatever speed.
  if (speed >= PlayerInteractionsManager::DropFromSpeedCar && v->HasExitAnimation()) {
    ResetCharacterHipsParent();
    hero->JumpOutFromVehicle(true, PlayerInteractionsManager::JumpOutFromCarAnimationLenght, true, true, false, false,
                             v);
    return;
  }
  if (c) c->StopVehicle(true);
  // The hips go back under his own skeleton before the hero is told to get out, otherwise they
  // would stay parented inside the car.
  ResetCharacterHipsParent();
  hero->GetInOutVehicle(false, false, v, crash);
  StandUpright();
}

void PlayerVehicleInteractions::GetInOutMoto(bool in, bool isRaggdol) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  if (!v || !hero) return;
  engine::Transform* vt = v->transform();
  engine::Rigidbody* body = v->MainRigidbody();
  if (in) {
    // The dot product is the cosine of the tilt, so 0.2 or less means leaning by roughly 78
    // degrees or more. Such a bike is lifted by one unit to have room to stand up, and its wheel
    // colliders are reset after the jump in position.
    if (engine::math::Dot(vt->up(), Vector3(0, 1, 0)) <= 0.2f) {
      vt->SetPosition(vt->position() + Vector3(0, 1, 0));
      std::vector<SimpleWheelController*> wheels;
      v->GetComponentsInChildren(wheels, true);
      for (SimpleWheelController* wheel : wheels) wheel->ResetWheelCollider();
    }
    const Vector3 ahead = vt->position() + vt->forward() * 2.0f;
    // Standing the bike up keeps its heading and drops pitch and roll: a forward of (0.6, 0.8, 0)
    // gives the flat direction (1.2, 0, 0). A bike pointing straight up or down has no flat
    // direction and keeps its rotation.
    const Vector3 flat(ahead.x - vt->position().x, 0, ahead.z - vt->position().z);
    if (engine::math::Magnitude(flat) > 1e-5f) vt->SetRotation(engine::math::LookRotation(flat));
    if (body) {
      // The roll is locked so that the bike does not tip over while he gets on; constraints
      // already set are kept.
      body->constraints |= engine::RigidbodyConstraints::FreezeRotationZ;
      body->SetVelocity(Vector3(0));
    }
    // The same left and right choice as in Update, so the walk and the slide lead to the same
    // side.
    WalkToDoor(v, v->PointOnTheLeft(hero->transform()->position()) ? 0 : 1);
    return;
  }
  const float speed = body ? engine::math::Magnitude(body->velocity()) : 0.0f;
  engine::Transform* ht = hero->transform();
  // An exit as a ragdoll does not take the jump, however fast the bike is.
  if (speed >= PlayerInteractionsManager::DropFromSpeedMoto && !isRaggdol) {
    ht->SetParent(nullptr, true);
    ResetCharacterHipsParent();
    hero->ResetRotation();
    hero->JumpOutFromVehicle(true, PlayerInteractionsManager::JumpOutFromMotoAnimationLenght,
                             speed >= PlayerInteractionsManager::DropFromSpeedFastMoto, true, false, false, v);
    // Lifts every constraint, the roll lock from getting on included, so the riderless bike is
    // free to fall.
    if (body) body->constraints = engine::RigidbodyConstraints::None;
    return;
  }
  ResetCharacterHipsParent();
  hero->ResetRotation();
  v->StopVehicle();
  hero->GetInOutVehicle(false, false, v, isRaggdol);
}

void PlayerVehicleInteractions::GetInOutBike(bool in) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  if (!v || !hero) return;
  if (in) {
    engine::Transform* vt = v->transform();
    const Vector3 e = engine::math::EulerAngles(vt->rotation());
    // Takes out the roll and keeps pitch and heading: (10, 90, 35) becomes (10, 90, 0).
    vt->SetRotation(engine::math::Euler(e.x, e.y, 0));
    if (engine::Rigidbody* body = v->MainRigidbody())
      body->constraints |= engine::RigidbodyConstraints::FreezeRotationZ;
    WalkToDoor(v, 0);
    return;
  }
  ResetCharacterHipsParent();
  // On a bicycle the whole skeleton is put back and the animator rebound, not just the hips,
  // before the hero is told to get out.
  SwitchSkeletons(false, true);
  hero->GetInOutVehicle(false, false, v, false);
}

void PlayerVehicleInteractions::GetInOutHelicopter(bool in) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  if (!v || !hero) return;
  if (in) {
    engine::Transform* vt = v->transform();
    const Vector3 e = engine::math::EulerAngles(vt->rotation());
    vt->SetRotation(engine::math::Euler(e.x, e.y, 0));
    WalkToDoor(v, 0);
    return;
  }
  ResetCharacterHipsParent();
  // Has to precede the test of OnGround, which decides between stepping out and jumping from the
  // air.
  v->CheckLocationOnGround();
  if (v->OnGround)
    hero->GetInOutVehicle(false, false, v, false);
  else
    hero->JumpOutFromVehicle(true, PlayerInteractionsManager::JumpOutFromHelicopterAnimationLenght, false, false, true,
                             true, v);
}

void PlayerVehicleInteractions::GetInOutTank(bool in) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  if (!v || !hero) return;
  if (in) {
    // The hero's model is hidden for the ride, so each way out of a tank has to show it again.
    if (engine::SceneObject* model = hero->rootModel.Get()) model->SetActive(false);
    InteractionWithVehicle();
    return;
  }
  ResetCharacterHipsParent();
  if (engine::SceneObject* model = hero->rootModel.Get()) model->SetActive(true);
  hero->GetInOutVehicle(false, false, v, false);
}

void PlayerVehicleInteractions::GetInOutMech(bool in) {
  // A mech is handled like a tank; in addition, leaving it puts the current camera mode back to
  // its "Default" configuration.
  GetInOutTank(in);
  if (!in)
    if (CameraManager* cameras = CameraManager::Instance())
      if (CameraMode* mode = cameras->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
}

void PlayerVehicleInteractions::Radio(bool on, DrivableVehicle* vehicle) {
  const VehicleSpecific* specific = vehicle ? vehicle->VehicleSpecificPrefab.Get() : nullptr;
  // A vehicle without a radio leaves the switch as it is, on entering as well as on leaving.
  if (!specific || !specific->HasRadio) return;
  if (RadioSwitch* radio = RadioSwitch::Instance()) {
    if (on)
      radio->EnableRadio();
    else
      radio->DisableRadio();
  }
}

void PlayerVehicleInteractions::WatchHeroDeath(bool on) {
  // The old subscription is removed first, even when a new one follows, so one death is not
  // reported twice. The hero subscribed to is remembered, because by now Hero might return another
  // one. A handler of -1 means none.
  if (::Player* watched = watchedHero.Get(); watched && heroDiedHandler >= 0)
    watched->DiedEvent.Remove(heroDiedHandler);
  heroDiedHandler = -1;
  watchedHero.Reset();
  if (!on) return;
  if (::Player* hero = Hero()) {
    watchedHero = hero;
    heroDiedHandler = hero->DiedEvent.Add([this] {
      if (PlayerInteractionsManager* f = Facade()) f->DieInCar();
    });
  }
}

void PlayerVehicleInteractions::InteractionWithVehicle() {
  PlayerInteractionsManager* f = Facade();
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  // Nothing has been changed at this point, so a refusal leaves the hero on foot.
  if (!f || !v || !hero || !f->InteractionsAllowed()) return;
  RemoveObstacles();
  // No vehicle carries a non-player driver yet, so nobody is thrown out.
  f->forceEnter = false;
  Radio(true, v);
  f->MovePlayerToVehicle = true;
  // Comes before the search for the driver's hips, because the seat skeleton belongs to the
  // controller's parts.
  v->Drive(hero);
  skeletonOfCharacter = BoneObject(hero->GetMetarig());
  characterHips = BoneObject(hero->GetHips());
  driverHips = BoneObject(GetDriverHips(v));
  hero->transform()->SetParent(v->transform(), true);
  // By now he is parented to the vehicle and the three bone references are set, which the slide
  // and the blend rely on.
  hero->GetInOutVehicle(true, f->forceEnter, v, false);
  if (VehicleController* c = v->Controller()) c->Animate(v);
  hero->ProceedDriverStatus(v, true, 0);
  ClearNearestVehicle();
  f->SwitchInOutVehicleButtons(false, true, true);
  if (InGameLogManager::HasInstance()) {
    const VehicleSpecific* specific = v->VehicleSpecificPrefab.Get();
    const VehicleList model = specific ? specific->Name : VehicleList::None;
    // A model without an enum name produces no message.
    if (const char* name = engine::reflect::EnumName(model))
      InGameLogManager::Instance()->RegisterNewMessage(MessageType::SitInCar, name);
  }
  if (MiniMap* map = MiniMap::Instance()) map->SetTarget(v->gameObject());
  // From here SlowUpdate stops offering vehicles, and getting out becomes possible once slide and
  // blend are over.
  f->inVehicle = true;
  // Armed again for this ride; DieInCar reacts once until the next entry.
  diedInCar = false;
  WatchHeroDeath(true);
}

void PlayerVehicleInteractions::InstantEnterVehicle(DrivableVehicle* vehicle, bool isTransformer) {
  PlayerInteractionsManager* f = Facade();
  ::Player* hero = Hero();
  if (!f || !vehicle || !hero) return;
  LastDrivableVehicle = vehicle;
  Radio(true, vehicle);
  skeletonOfCharacter = BoneObject(hero->GetMetarig());
  characterHips = BoneObject(hero->GetHips());
  // A transformer has no driver's seat to fill: he is neither parented to the vehicle nor matched
  // to seat bones, and no slide is started.
  if (!isTransformer) {
    driverHips = BoneObject(GetDriverHips(vehicle));
    hero->transform()->SetParent(vehicle->transform(), true);
    MoveCharacterToSitPosition(Bone(characterHips), Bone(driverHips), 1);
    f->MovePlayerToVehicle = true;
  }
  hero->GetInOutVehicle(true, f->forceEnter, vehicle, false);
  vehicle->Drive(hero);
  // The seat skeleton comes with the controller's parts: known only now.
  if (!isTransformer && !driverHips) {
    driverHips = BoneObject(GetDriverHips(vehicle));
    MoveCharacterToSitPosition(Bone(characterHips), Bone(driverHips), 1);
  }
  hero->ProceedDriverStatus(vehicle, true, 0);
  // The remaining steps match InteractionWithVehicle; a change to the state of a seated hero
  // belongs in both.
  ClearNearestVehicle();
  f->SwitchInOutVehicleButtons(false, true, true);
  if (InGameLogManager::HasInstance()) {
    const VehicleSpecific* specific = vehicle->VehicleSpecificPrefab.Get();
    if (const char* name = engine::reflect::EnumName(specific ? specific->Name : VehicleList::None))
      InGameLogManager::Instance()->RegisterNewMessage(MessageType::SitInCar, name);
  }
  if (MiniMap* map = MiniMap::Instance()) map->SetTarget(vehicle->gameObject());
  f->inVehicle = true;
  diedInCar = false;
  WatchHeroDeath(true);
}

// ---------------------------------------------------------------- getting out

bool PlayerVehicleInteractions::IsPossibleGetOut() const {
  const PlayerInteractionsManager* f = Facade();
  const ::Player* hero = Hero();
  const AnimationController* controller = hero ? hero->AnimController() : nullptr;
  // MovePlayerToVehicle and the tweak flag are set while he is still being brought into place;
  // leaving then would fight with Update and LateUpdate over his position.
  return f && LastDrivableVehicle && !(controller && controller->TweakStart()) && f->inVehicle &&
         !f->MovePlayerToVehicle;
}

void PlayerVehicleInteractions::StandUpright() {
  if (::Player* hero = Hero()) hero->ResetRotation();
}

void PlayerVehicleInteractions::GetOutFromVehicle(bool isRaggdol) {
  if (!IsPossibleGetOut()) return;
  DrivableVehicle* v = LastDrivableVehicle.Get();
  ::Player* hero = Hero();
  if (!hero) return;
  // The exit by kind assumes somewhere to step out to. Deep in water he is detached directly
  // instead.
  if (!v->DeepInWater) {
    switch (v->GetVehicleType()) {
      case VehicleType::Car:
        GetInOutCar(false);
        break;
      case VehicleType::Motorbike:
        GetInOutMoto(false, isRaggdol);
        break;
      case VehicleType::Bicycle:
        GetInOutBike(false);
        break;
      case VehicleType::Copter:
        GetInOutHelicopter(false);
        break;
      case VehicleType::Tank:
        GetInOutTank(false);
        break;
      case VehicleType::Mech:
        GetInOutMech(false);
        break;
      case VehicleType::Any:
      case VehicleType::Boat:
      case VehicleType::Plane:
      case VehicleType::None:
        break;
    }
  } else {
    hero->transform()->SetParent(nullptr, true);
    ResetCharacterHipsParent();
    // Needed for a tank or mech, whose entry hid the model and whose own exit is bypassed here.
    if (engine::SceneObject* model = hero->rootModel.Get()) model->SetActive(true);
    hero->GetInOutVehicle(false, false, v, true);
    StandUpright();
  }
  // Runs after both branches, and also for kinds without an exit of their own, so the shared state
  // is put back either way.
  LeaveVehicle(v, isRaggdol);
}

void PlayerVehicleInteractions::LeaveVehicle(DrivableVehicle* v, bool isRaggdol) {
  PlayerInteractionsManager* f = Facade();
  ::Player* hero = Hero();
  if (!f || !v || !hero) return;
  Radio(false, v);
  if (CameraManager* cameras = CameraManager::Instance()) {
    cameras->ResetCameraMode();
    if (CameraMode* mode = cameras->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
    // For a ragdoll the camera target is left alone, since the upright hero is not what should be
    // followed.
    if (!isRaggdol) cameras->SetCameraTarget(hero->transform());
  }
  Game::GlobalComponent::Controls::SetControlsSubPanel(Game::GlobalComponent::ControlsType::Character, 0);
  if (MiniMap* map = MiniMap::Instance()) map->ResetTarget();
  v->GetOut();
  hero->ProceedDriverStatus(v, false, 0);
  // Asked after GetOut has released the vehicle; if it can be entered again, the button is back at
  // once without waiting for SlowUpdate.
  if (v->IsAbleToEnter()) f->SwitchInOutVehicleButtons(true, false, true);
  f->outFromCar = true;
  f->inVehicle = false;
  f->sitInVehicle = false;
  // On foot, his death must no longer be reported as one in a vehicle.
  WatchHeroDeath(false);
}

void PlayerVehicleInteractions::InstantExitVehicle() {
  PlayerInteractionsManager* f = Facade();
  ::Player* hero = Hero();
  if (!f || !hero || !hero->transform()->parent()) return;
  // The vehicle is looked up from the hero's parent, not from LastDrivableVehicle, so this works
  // on the one he is really attached to. Without a parent or a vehicle above it nothing is
  // changed.
  DrivableVehicle* v = hero->transform()->parent()->gameObject()->GetComponentInParent<DrivableVehicle>();
  if (!v) return;
  if (VehicleController* c = v->Controller()) c->StopVehicle(true);
  ResetCharacterHipsParent();
  hero->transform()->SetParent(nullptr, true);
  // Done after he is detached, so the skeleton returns to a hero who no longer moves with the
  // vehicle.
  SwitchSkeletons(false, true);
  hero->GetInOutVehicle(false, false, v, false);
  hero->ResetRotation();
  Radio(false, v);
  if (CameraManager* cameras = CameraManager::Instance()) {
    // Returns to the mode the camera manager starts with; when none is set the current mode stays.
    if (CameraMode* start = cameras->ActivateModeOnStart.Get()) cameras->SetMode(start);
    cameras->SetCameraTarget(hero->transform());
  }
  Game::GlobalComponent::Controls::SetControlsByType(Game::GlobalComponent::ControlsType::Character);
  if (MiniMap* map = MiniMap::Instance()) map->ResetTarget();
  v->GetOut();
  hero->ProceedDriverStatus(v, false, 0);
  f->outFromCar = true;
  f->inVehicle = false;
  f->sitInVehicle = false;
  WatchHeroDeath(false);
}

// ---------------------------------------------------------------- death at the wheel

void PlayerVehicleInteractions::DieInCar() {
  PlayerInteractionsManager* f = Facade();
  ::Player* hero = Hero();
  // The seat's status and the hero's own death both report it: once is enough.
  if (!f || !f->inVehicle || !hero || diedInCar) return;
  // Set before the death is passed on, so a report coming back from one of its subscribers ends at
  // the test above.
  diedInCar = true;
  if (PlayerDieManager* deaths = PlayerDieManager::Instance()) {
    // Set before OnPlayerDie, so whoever hears of the death can already tell that it happened in a
    // vehicle.
    deaths->dieInCar = true;
    deaths->OnPlayerDie();
  }
  if (CameraManager* cameras = CameraManager::Instance())
    cameras->TrySetMode(Game::Character::Modes::Type::Dead, false);
  // Both the slide and the blend must be stopped first: IsPossibleGetOut refuses while either
  // runs, and the exit below would do nothing.
  f->MovePlayerToVehicle = false;
  StopTweakingSkeleton();
  if (hero->IsTransformer) {
    // A transformer leaves instantly and drops no ragdoll here.
    if (hero->transform()->parent()) InstantExitVehicle();
    return;
  }
  DrivableVehicle* v = LastDrivableVehicle.Get();
  if (!v) {
    // The vehicle is gone altogether: only his body comes back, lying.
    hero->transform()->SetParent(nullptr, true);
    ResetCharacterHipsParent();
    // With no vehicle to pass to LeaveVehicle, its work on the hero, panel, map and flags is done
    // here by hand.
    hero->ReleaseFromSeat();
    hero->ProceedDriverStatus(nullptr, false, 0);
    Game::GlobalComponent::Controls::SetControlsSubPanel(Game::GlobalComponent::ControlsType::Character, 0);
    if (MiniMap* map = MiniMap::Instance()) map->ResetTarget();
    f->outFromCar = true;
    f->inVehicle = false;
    f->sitInVehicle = false;
    WatchHeroDeath(false);
    hero->ReplaceOnRagdoll(false, false);
    return;
  }
  const VehicleStatus* status = v->GetVehicleStatus();
  if (status && status->Dead && v->GetVehicleType() == VehicleType::Car) {
    // Blown up: the car has handed itself back and set him down beside it
    // before it let him die. There is no car left to jump out of: he is put
    // out on the free side and falls as a body at once, for the blast to
    // throw it; the on-foot panel and camera come back with the usual exit.
    hero->transform()->SetParent(nullptr, true);
    ResetCharacterHipsParent();
    hero->GetInOutVehicle(false, false, v, true);
    StandUpright();
    LeaveVehicle(v, false);
    // The body is made after LeaveVehicle, once controls and camera are back on the hero.
    hero->ReplaceOnRagdoll(false, false);
    v->ResetDriver();
    return;
  }
  // Read before the exit, so the choice below rests on what he was riding when he died.
  const VehicleType kind = v->GetVehicleType();
  // The ordinary exit restores the shared state first; the switch then turns the hero who stands
  // there into a falling body.
  GetOutFromVehicle(false);
  switch (kind) {
    case VehicleType::Car:
      ResetCharacterHipsParent();
      // Without an exit animation the length is 0, so the fall does not wait for one.
      hero->JumpOutFromVehicle(false,
                               v->HasExitAnimation() ? PlayerInteractionsManager::JumpOutFromCarAnimationLenght : 0,
                               true, false, false, false, v);
      v->ResetDriver();
      break;
    case VehicleType::Motorbike:
    case VehicleType::Copter:
      // Neither kind leaves him time for an animation: he is detached, his hips are put back, and
      // the ragdoll replaces him at once.
      hero->transform()->SetParent(nullptr, true);
      ResetCharacterHipsParent();
      hero->ReplaceOnRagdoll(false, false);
      break;
    case VehicleType::Bicycle:
      SwitchSkeletons(false, true);
      hero->ReplaceOnRagdoll(false, false);
      break;
    // Tanks, mechs and the kinds without an exit of their own get nothing beyond the ordinary
    // exit.
    default:
      break;
  }
}
