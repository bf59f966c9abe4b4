/*
 * Carries a vehicle through parking, driving and hand-back. Drive fetches a controller from the
 * pool and attaches it; GetOut moves it to oldController, where it stays until
 * OnControllerReleased gives it back, so a vehicle can be undriven while its last drive is still
 * ending. A parked vehicle rests on a plain box and a driven one on its wheels, with
 * ChangeSubstrate swapping the two. FixedUpdate runs the water, ground and despawn checks, and
 * OnCollisionEnter turns impact speed into sound and damage.
 */
#include "vehicles/DrivableVehicle.h"

#include <algorithm>
#include <cmath>

#include "combat/HitEntity.h"
#include "core/PoolManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/math/Bounds.h"
#include "engine/math/Math.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/Keys.h"
#include "engine/time/Time.h"
#include "hero/WaterSensor.h"
#include "quests/GameEventManager.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleParts.h"
#include "vehicles/VehicleSounds.h"
#include "vehicles/VehicleSpecific.h"
#include "vehicles/VehicleStatus.h"
#include "world/SectorManager.h"

ENGINE_ENUM(VehicleType, {"None", VehicleType::None}, {"Car", VehicleType::Car}, {"Any", VehicleType::Any},
            {"Motorbike", VehicleType::Motorbike}, {"Bicycle", VehicleType::Bicycle}, {"Tank", VehicleType::Tank},
            {"Copter", VehicleType::Copter}, {"Boat", VehicleType::Boat}, {"Plane", VehicleType::Plane},
            {"Mech", VehicleType::Mech});
ENGINE_ENUM(VehicleDoor, {"LeftDoor", VehicleDoor::LeftDoor}, {"RightDoor", VehicleDoor::RightDoor});

namespace engine::reflect {
// Reads and writes the vehicle's points as one object. A key left out keeps the value already
// there, while an unknown key is passed to FailUnknownKey, so a misspelt point does not go
// unnoticed.
template <>
struct Codec<VehiclePointsContainer> {
  static void Read(const Json& j, VehiclePointsContainer& v, ReadContext& c) {
    if (!j.is_object()) c.Fail("expected an object of vehicle points");
    // The path is extended per key, as in VehiclePoints.CenterOfMass, so that an error names the
    // exact point; it is put back at the end for the caller's next messages.
    const std::string field = c.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
      c.field = field + "." + it.key();
      if (it.key() == "CenterOfMass")
        Codec<Ref<SceneObject>>::Read(*it, v.CenterOfMass, c);
      else if (it.key() == "DriverPosition")
        Codec<Ref<SceneObject>>::Read(*it, v.DriverPosition, c);
      else if (it.key() == "TrafficDriverPosition")
        Codec<Ref<SceneObject>>::Read(*it, v.TrafficDriverPosition, c);
      else if (it.key() == "EnterFromPositions")
        Codec<std::vector<Ref<SceneObject>>>::Read(*it, v.EnterFromPositions, c);
      else if (it.key() == "JumpOutPosition")
        Codec<Ref<SceneObject>>::Read(*it, v.JumpOutPosition, c);
      else
        engine::reflect::FailUnknownKey(c, it.key(), {}, "vehicle point");
    }
    c.field = field;
  }
  // Writes all five keys, unset points included, under the names Read expects.
  static Json Write(const VehiclePointsContainer& v, const WriteContext& w) {
    Json j = Json::object();
    j["CenterOfMass"] = Codec<Ref<SceneObject>>::Write(v.CenterOfMass, w);
    j["DriverPosition"] = Codec<Ref<SceneObject>>::Write(v.DriverPosition, w);
    j["TrafficDriverPosition"] = Codec<Ref<SceneObject>>::Write(v.TrafficDriverPosition, w);
    j["EnterFromPositions"] = Codec<std::vector<Ref<SceneObject>>>::Write(v.EnterFromPositions, w);
    j["JumpOutPosition"] = Codec<Ref<SceneObject>>::Write(v.JumpOutPosition, w);
    return j;
  }
};
}  // namespace engine::reflect

ENGINE_REFLECT(DrivableVehicle, engine::Behaviour) {
  t.Field("DebugLog", &DrivableVehicle::DebugLog);
  t.Field("VehicleSubstrateColider", &DrivableVehicle::VehicleSubstrateColider);
  t.Field("Wheels", &DrivableVehicle::Wheels);
  t.Field("VehicleControllerPrefab", &DrivableVehicle::VehicleControllerPrefab);
  t.Field("VehicleSpecificPrefab", &DrivableVehicle::VehicleSpecificPrefab);
  t.Field("SoundsPrefab", &DrivableVehicle::SoundsPrefab);
  t.Field("SimpleModel", &DrivableVehicle::SimpleModel);
  t.Field("OnGround", &DrivableVehicle::OnGround);
  t.Field("Acceleration", &DrivableVehicle::Acceleration);
  t.Field("MaxSpeed", &DrivableVehicle::MaxSpeed);
  t.Field("DamagePerSpeed", &DrivableVehicle::DamagePerSpeed);
  t.Field("SpeedForImpact", &DrivableVehicle::SpeedForImpact);
  t.Field("DamagingFromCollision", &DrivableVehicle::DamagingFromCollision);
  t.Field("VehiclePoints", &DrivableVehicle::VehiclePoints);
  t.Field("WaterSensor", &DrivableVehicle::WaterSensor);
  t.Field("MaxAcceptableWaterHigh", &DrivableVehicle::MaxAcceptableWaterHigh);
  t.Field("ToSitPositionLerpTic", &DrivableVehicle::ToSitPositionLerpTic);
  t.Field("CurrentDriver", &DrivableVehicle::CurrentDriver);
  t.Field("AnimateGetInOut", &DrivableVehicle::AnimateGetInOut);
  t.Field("DeepInWater", &DrivableVehicle::DeepInWater);
  t.Field("ExitRightMinDistance", &DrivableVehicle::ExitRightMinDistance);
  t.Field("ExitLeftMinDistance", &DrivableVehicle::ExitLeftMinDistance);
  t.Field("ExitUpMinDistance", &DrivableVehicle::ExitUpMinDistance);
  t.Field("ContactAudioSource", &DrivableVehicle::ContactAudioSource);
  t.Method("GetOut", &DrivableVehicle::GetOut);
  t.Method("StopVehicle", &DrivableVehicle::StopVehicle);
}

namespace {
// A number of 0 counts as not looked up yet; a layer whose real number is 0 is simply looked up
// again.
void LookUpLayer(int& number, const char* name) {
  if (number == 0) number = engine::Layers::NameToLayer(name);
}

// Does nothing without a manager or a current event. The callback is a plain function pointer, so
// the lambdas passed in cannot capture and get the vehicle as an argument.
void SendEvent(void (*send)(IEvent*, DrivableVehicle*), DrivableVehicle* vehicle) {
  if (!GameEventManager::HasInstance()) return;
  if (IEvent* e = GameEventManager::Instance().Event) send(e, vehicle);
}
}  // namespace

void DrivableVehicle::Awake() {
  LookUpLayer(terrainLayerNumber, "Terrain");
  LookUpLayer(chatacterLayerNumber, "Character");
  LookUpLayer(smallDynamicLayerNumber, "SmallDynamic");
  LookUpLayer(complexStaticObjectLayerNumber, "ComplexStaticObject");
  LookUpLayer(staticObjectLayerNumber, "SimpleStaticObject");
  LookUpLayer(bigDynamicLayerNumber, "BigDynamic");
  LookUpLayer(defaultLayerNumber, "Default");
  AnimateGetInOut = true;
  // The source's box is kept for AddObstacle, which takes the obstacle's size from it.
  if (VehicleSource* source = gameObject()->GetComponentInChildren<VehicleSource>(true)) {
    vehicleSource.Reset(source);
    boxSource.Reset(source->SourceCollider());
    source->SetRootVehicle(this);
  }
  // The period only advances while FixedUpdate feeds it.
  verySlowUpdateProc.emplace([this] { VerySlowUpdate(); }, DespawnCheckPeriod);
  // The transforming robot's car form lives in its own subsystem; none of ours is one.
  isTransformer = false;
  // Called for its side effect: it fills the wheel cache up front.
  AllWheels();
}

// Throws without a controller template, since Drive would have nothing to fetch. Status, centre of
// mass and water sensor may each be missing.
void DrivableVehicle::Init() {
  if (!VehicleControllerPrefab)
    throw std::runtime_error(gameObject()->name + " DrivableVehicle is missing VehicleControllerPrefab");
  if (VehicleStatus* status = GetVehicleStatus()) status->Initialization(true);
  // A null point is passed on purpose: the inertia is worked out either way.
  ApplyCenterOfMass(VehiclePoints.CenterOfMass ? VehiclePoints.CenterOfMass->transform() : nullptr);
  if (!WaterSensor) WaterSensor.Reset(gameObject()->GetComponentInChildren<::WaterSensor>(true));
  if (WaterSensor) WaterSensor->Init();
}

// Ends both a running drive and one still being handed back, so the vehicle goes away with no
// controller attached, no driver and no side.
void DrivableVehicle::DeInit() {
  AnimateGetInOut = true;
  // A hand-back still under way is finished here, so the parts never outlive the drive.
  if (VehicleController* c = controller.Get()) {
    // Cleared before the controller shuts down, so the vehicle already counts as undriven during
    // the calls below.
    controller.Reset();
    c->DeInit();
    c->CompleteDeferredDeInit();
    PoolManager::Instance()->ReturnToPool(c->gameObject());
    // Given back while driven: parked on its box again, as after getting out.
    ChangeSubstrate(true);
  }
  if (VehicleController* c = oldController.Get()) c->CompleteDeferredDeInit();
  // Looked up again because finishing the hand-back can run OnControllerReleased, which clears
  // oldController and returns the controller itself; using the earlier pointer would return it
  // twice.
  if (VehicleController* c = oldController.Get()) {
    oldController.Reset();
    PoolManager::Instance()->ReturnToPool(c->gameObject());
    ChangeSubstrate(true);
  }
  CurrentDriver.Reset();
  // A parked vehicle is nobody's side, whoever drove it last.
  if (VehicleStatus* status = GetVehicleStatus()) status->Faction = Faction::NoneFaction;
  RemoveObstacle();
  if (WaterSensor) WaterSensor->Reset();
}

void DrivableVehicle::OnEnable() {
  StopVehicle();
  engine::StartRoutine(this, WaterCheck());
}

// Compares a point on the vehicle's own up axis with the water surface; waterDepth holds a height,
// not a depth. At height 2 with an allowance of 1, a surface at 3.5 is deep; upside down the point
// sits at 1, so shallower water is enough.
engine::Routine DrivableVehicle::WaterCheck() {
  while (true) {
    const engine::Transform* t = transform();
    DeepInWater = (t->position() + t->up() * MaxAcceptableWaterHigh).y < waterDepth;
    co_await engine::WaitForSeconds(WaterCheckPeriod);
  }
}

// Does nothing if a drive is already on. The driver only lends its faction here; CurrentDriver is
// set separately through SetCurrentDriver.
void DrivableVehicle::Drive(HitEntity* driver) {
  if (!VehicleControllerPrefab || controller) return;
  // A hand-back still waiting for its door finishes first, so it cannot put the
  // parked box back under the new drive.
  if (VehicleController* c = oldController.Get()) c->CompleteDeferredDeInit();
  ChangeSubstrate(false);
  VehicleStatus* status = GetVehicleStatus();
  if (status) {
    status->SetCameraIgnoreCollision();
    if (driver) status->Faction = driver->Faction;
  }
  if (engine::Rigidbody* rb = MainRigidbody()) rb->SetVelocity(engine::Vector3(0));
  engine::SceneObject* o = PoolManager::Instance()->GetFromPool(VehicleControllerPrefab.Get());
  VehicleController* c = o->GetComponent<VehicleController>();
  // The fetched object goes back to the pool before the throw, or it would stay taken with no
  // owner.
  if (!c) {
    PoolManager::Instance()->ReturnToPool(o);
    throw std::runtime_error(gameObject()->name + ": the controller template " + VehicleControllerPrefab->name +
                             " has no VehicleController");
  }
  controller.Reset(c);
  // Tied to the controller's return, so the simple model comes back whether the drive ends through
  // GetOut or DeInit.
  PoolManager::Instance()->AddBeforeReturnEvent(o, {this, &DrivableVehicle::OnControllerReturned});
  o->transform()->SetParent(transform(), false);
  o->transform()->SetLocalPosition(engine::Vector3(0));
  o->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  // Runs once the controller is attached and in place, and after the wheels were switched on in
  // place of the parking box.
  c->Init(this);
  if (SimpleModel) SimpleModel->SetActive(false);
  SendEvent([](IEvent* e, DrivableVehicle* v) { e->GetIntoVehicleEvent(v); }, this);
  AnimateGetInOut = true;
}

void DrivableVehicle::OnControllerReturned(engine::SceneObject*) {
  if (SimpleModel) SimpleModel->SetActive(true);
}

void DrivableVehicle::GetOut() {
  CurrentDriver.Reset();
  if (VehicleController* c = controller.Get()) {
    // Both pointers are moved before DeInit, because its callback may run before that call returns
    // and looks for the controller in oldController.
    oldController.Reset(c);
    controller.Reset();
    c->DeInit([this] { OnControllerReleased(); });
  }
  if (VehicleStatus* status = GetVehicleStatus()) {
    status->RemoveCameraIgnoreCollision();
    status->Faction = Faction::NoneFaction;
  }
}

// The last step of getting out, at once or after the door animation. The box is back under the
// vehicle before the event tells others that the drive is over.
void DrivableVehicle::OnControllerReleased() {
  ChangeSubstrate(true);
  if (VehicleController* c = oldController.Get()) {
    oldController.Reset();
    PoolManager::Instance()->ReturnToPool(c->gameObject());
  }
  SendEvent([](IEvent* e, DrivableVehicle* v) { e->GetOutVehicleEvent(v); }, this);
}

// Exactly one of wheels and box is active afterwards. If either is missing nothing is switched, so
// a vehicle with only one of them does not lose its support.
void DrivableVehicle::ChangeSubstrate(bool isSubstrate) {
  if (!Wheels || !VehicleSubstrateColider) return;
  Wheels->SetActive(!isSubstrate);
  VehicleSubstrateColider->SetActive(isSubstrate);
}

void DrivableVehicle::FixedUpdate() {
  if (verySlowUpdateProc) verySlowUpdateProc->ProceedOnFixedUpdate();
  // Falls by 2 per second, so the 1 set by CollisionSounds keeps small objects silent for half a
  // second. The countdown stops around -1 instead of running on.
  if (hitTimer > -1) hitTimer -= 2 * engine::Time::fixedDeltaTime();
  // Refreshed on every step, while WaterCheck turns it into DeepInWater only once per period.
  if (WaterSensor) waterDepth = WaterSensor->CurrWaterSurfaceHeight();
  // Repeats on each step for as long as the vehicle is deep in water with a driver aboard.
  if (WaterSensor && WaterSensor->InWater() && DeepInWater && CurrentDriver) {
    CurrentDriver->Drowning(waterDepth, 1);
    SendEvent([](IEvent* e, DrivableVehicle* v) { e->VehicleDrawingEvent(v); }, this);
  }
  CheckLocationOnGround();
}

// Removes a vehicle that has left the active sectors. The two racer tags are spared, so a race
// does not lose cars that are far away.
void DrivableVehicle::VerySlowUpdate() {
  // A scene without a sector grid keeps every vehicle.
  const SectorManager* sectors = SectorManager::TryInstance();
  if (!sectors || sectors->IsInActiveSector(transform()->position())) return;
  if (gameObject()->CompareTag("Racer") || gameObject()->CompareTag("PlayerRacer")) return;
  DestroyVehicle();
}

// An object the pool does not take back is destroyed outright.
void DrivableVehicle::DestroyVehicle() {
  if (PoolManager::Instance()->ReturnToPool(gameObject())) return;
  if (DebugLog) engine::log::Info("Shouldn't happen: Vehicle Destroy on DrivableVehicle");
  engine::Destroy(gameObject());
}

bool DrivableVehicle::IsAbleToEnter() const {
  const engine::Rigidbody* rb = MainRigidbody();
  // This is the full speed in units per second, sideways and falling motion included, unlike
  // Speed(), which is forward km/h.
  const float speed = rb ? glm::length(rb->velocity()) : 0.0f;
  return speed < MaxSpeedToEnter && !isTransformer && !gameObject()->CompareTag("Racer");
}

// Only motion along the body's forward axis counts: 10 m/s ahead gives 36, backwards gives -36,
// and a pure side slide gives 0.
float DrivableVehicle::Speed() const {
  const engine::Rigidbody* rb = MainRigidbody();
  if (!rb) return 0;
  return glm::dot(rb->velocity(), rb->transform()->forward()) * 3.6f;
}

// A point exactly midway counts as right, because the comparison is strict.
bool DrivableVehicle::PointOnTheLeft(const engine::Vector3& point) const {
  const engine::Rigidbody* rb = MainRigidbody();
  const engine::Transform* t = rb ? rb->transform() : transform();
  const engine::Vector3 p = rb ? rb->position() : t->position();
  // Nearer to a metre out on the left than to a metre out on the right.
  const engine::Vector3 r = t->right();
  return glm::distance(p - r, point) < glm::distance(p + r, point);
}

engine::Vector3 DrivableVehicle::GetExitPosition(bool toLeft) const {
  const auto& points = VehiclePoints.EnterFromPositions;
  // The first door point is the driver's, on the left (PointOnTheLeft's side).
  const size_t index = toLeft ? 0 : 1;
  // A missing door point falls back to the vehicle's own position.
  if (index >= points.size() || !points[index]) return transform()->position();
  return points[index]->transform()->position();
}

// Tells whether the left exit is blocked and sets offset in either case: left if it is free,
// otherwise right, otherwise up. The upward way is not tested.
bool DrivableVehicle::IsDoorBlockedOffset(std::uint32_t mask, engine::Transform* driver, engine::Vector3& offset,
                                          bool horizontalCheckOnly) const {
  const engine::Transform* t = transform();
  const float height = VehicleSpecificPrefab ? VehicleSpecificPrefab->MaxHeight : 2.0f;
  // The side rays start at half height: with the default of 2 that is 1 above the vehicle's
  // origin.
  const engine::Vector3 o = t->position() + t->up() * (height * 0.5f);
  const engine::Vector3 left = -t->right();
  const bool leftHit =
      engine::Physics::Raycast(o, left, ExitLeftMinDistance, mask, engine::QueryTriggerInteraction::Ignore);
  bool downHit = false;
  if (!horizontalCheckOnly && driver) {
    if (auto* capsule = driver->gameObject()->GetComponent<engine::CapsuleCollider>()) {
      const engine::Transform* ct = capsule->transform();
      // A ray from the top of the driver's capsule down its full height finds anything that
      // already fills the space the driver stands in. This counts as blocked even when the left
      // side is clear.
      const engine::Vector3 top = ct->TransformPoint(capsule->center) + ct->up() * (capsule->height / 2);
      downHit =
          engine::Physics::Raycast(top, -ct->up(), capsule->height, mask, engine::QueryTriggerInteraction::Ignore);
    }
  }
  if (!leftHit && !downHit) {
    offset = left * ExitLeftMinDistance;
    return false;
  }
  if (engine::Physics::Raycast(o, t->right(), ExitRightMinDistance, mask, engine::QueryTriggerInteraction::Ignore))
    offset = engine::Vector3(0, 1, 0) * ExitUpMinDistance;
  else
    offset = t->right() * ExitRightMinDistance;
  return true;
}

// Returns false if an obstacle is already there, so repeated calls do not stack them.
bool DrivableVehicle::AddObstacle() {
  if (obstacle) return false;
  auto* o = gameObject()->AddComponent<engine::NavMeshObstacle>();
  if (engine::BoxCollider* box = boxSource.Get()) {
    // The box may sit on a child: its centre is carried into the vehicle's space.
    o->center = transform()->InverseTransformPoint(box->transform()->TransformPoint(box->center));
    // Carries the size over by the ratio of scales: a box 2 wide at scale 1.5 on a vehicle of
    // scale 1 gives 3.
    o->size = box->size * box->transform()->lossyScale() / transform()->lossyScale();
  }
  o->carving = true;
  // Keeps the hole in the navigation mesh in step with a vehicle that is pushed or moving.
  o->carveOnlyStationary = false;
  obstacle.Reset(o);
  return true;
}

void DrivableVehicle::RemoveObstacle() {
  if (engine::NavMeshObstacle* o = obstacle.Get()) {
    // Cleared first, so a later AddObstacle does not mistake the dying component for a live one.
    obstacle.Reset();
    engine::Destroy(o);
  }
}

// Holds a parked vehicle still; ReleaseWheelBrakes undoes it.
void DrivableVehicle::StopVehicle() {
  for (engine::WheelCollider* w : AllWheels()) w->brakeTorque = BrakeTorqueOnStart;
}

void DrivableVehicle::ReleaseWheelBrakes() {
  for (engine::WheelCollider* w : AllWheels()) w->brakeTorque = 0;
}

// Searched once and then kept, so wheels added afterwards do not show up. The search includes
// inactive objects, which matters because a parked vehicle has its wheels switched off.
const std::vector<engine::WheelCollider*>& DrivableVehicle::AllWheels() const {
  if (!wheelsListed) {
    wheelList.clear();
    gameObject()->GetComponentsInChildren<engine::WheelCollider>(wheelList, true);
    wheelsListed = true;
  }
  return wheelList;
}

engine::Rigidbody* DrivableVehicle::MainRigidbody() const {
  // A failed search is repeated at the next call; a found body is kept.
  if (!mainRigidbody) mainRigidbody.Reset(gameObject()->GetComponent<engine::Rigidbody>());
  return mainRigidbody.Get();
}

VehicleStatus* DrivableVehicle::GetVehicleStatus() const {
  if (!vehStatus) vehStatus.Reset(gameObject()->GetComponentInChildren<VehicleStatus>(true));
  return vehStatus.Get();
}

// A vehicle without a status counts as unarmoured.
bool DrivableVehicle::DriverIsVulnerable() const {
  const VehicleStatus* status = GetVehicleStatus();
  return !status || !status->IsArmored;
}

void DrivableVehicle::ApplyCenterOfMass(engine::Transform* point) {
  engine::Rigidbody* rb = MainRigidbody();
  if (rb && point) {
    const engine::Vector3 local = transform()->InverseTransformPoint(point->position());
    // The local point has the scale divided out, so it is multiplied back in: 0.5 at scale 2
    // becomes 1.
    rb->SetCenterOfMass(local * transform()->localScale());
  }
  CalculateInertiaTensor();
}

// Gives the body the inertia of a solid box, with MagicConstant as the factor. A size of (2, 1, 4)
// yields 17, 20 and 5 times k, so the vehicle rolls more easily than it pitches or turns.
void DrivableVehicle::CalculateInertiaTensor() {
  engine::Rigidbody* rb = MainRigidbody();
  VehicleStatus* status = GetVehicleStatus();
  if (!rb || !status) return;
  const engine::Collider* shape = status->GetComponent<engine::Collider>();
  if (!shape) return;
  // Measured once, with the vehicle turned upright and square for a moment: world bounds grow with
  // rotation, and a 2 by 4 footprint at 45 degrees would measure about 4.24 both ways.
  if (!inertiaBox) {
    engine::Transform* t = transform();
    const engine::Quaternion saved = t->rotation();
    t->SetRotation(engine::Quaternion(1, 0, 0, 0));
    inertiaBox = shape->bounds().size();
    t->SetRotation(saved);
  }
  const engine::Vector3 s = *inertiaBox;
  const float k = rb->mass * MagicConstant;
  rb->SetInertiaTensor(
      engine::Vector3(k * (s.y * s.y + s.z * s.z), k * (s.x * s.x + s.z * s.z), k * (s.x * s.x + s.y * s.y)));
  rb->SetInertiaTensorRotation(engine::Quaternion(1, 0, 0, 0));
  // Spin built up under the old tensor is dropped.
  rb->SetAngularVelocity(engine::Vector3(0));
}

void DrivableVehicle::ResetDriver() {
  CurrentDriver.Reset();
  if (VehicleStatus* status = GetVehicleStatus()) status->Faction = Faction::NoneFaction;
}

void DrivableVehicle::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.contacts.empty()) return;
  const engine::ContactPoint& first = collision.contacts.front();
  // Only the speed into the surface counts: velocity (6, -8, 0) on a floor gives 8, so a long
  // scrape is a light hit.
  const float impact = std::abs(glm::dot(collision.relativeVelocity, first.normal));
  // Sound and sparks come before the threshold, so touches too light for damage are still heard
  // and seen.
  CollisionSounds(collision, impact);
  if (VehicleController* c = controller.Get()) c->Particles(collision);
  if (impact < SpeedForImpact) return;
  // The -1 stands for no object and is meant to match no layer.
  const int layer = collision.gameObject ? collision.gameObject->layer() : -1;
  HitEntity* blame = CurrentDriver.Get();
  if (layer == bigDynamicLayerNumber && collision.gameObject) {
    // The struck part may sit above or below the status in the hierarchy, so both directions are
    // searched; the vehicle's own status is ruled out.
    VehicleStatus* other = collision.gameObject->GetComponentInChildren<VehicleStatus>();
    if (!other) other = collision.gameObject->GetComponentInParent<VehicleStatus>();
    if (other && other != GetVehicleStatus()) {
      const engine::Vector3 towards = first.point - transform()->position();
      const float len = glm::length(towards);
      // Damage grows with impact speed: 12 at a DamagePerSpeed of 5 costs 60. A contact at the
      // vehicle's own origin has no direction, so zero is passed instead of dividing by 0.
      other->OnHit(DamageType::Collision, blame, impact * DamagePerSpeed, first.point,
                   len > 1e-6f ? towards / len : engine::Vector3(0), 0);
    }
  }
  // The vehicle itself is hurt here only by terrain and static objects, and only if its data
  // allows it.
  if (DamagingFromCollision &&
      (layer == complexStaticObjectLayerNumber || layer == staticObjectLayerNumber || layer == terrainLayerNumber)) {
    if (VehicleStatus* own = GetVehicleStatus()) {
      const float len = glm::length(first.normal);
      own->OnHit(DamageType::Collision, blame, impact * DamagePerSpeed, first.point,
                 len > 1e-6f ? first.normal / len : engine::Vector3(0), 0);
    }
  }
  KindCollision(collision);
}

// Picks one sound by the layer that was hit. Terrain is silent, and so is a slow touch against a
// character, another vehicle or a small object.
void DrivableVehicle::CollisionSounds(const engine::Collision& collision, float impact) {
  if (collision.contacts.empty() || !collision.gameObject) return;
  const int layer = collision.gameObject->layer();
  if (layer == terrainLayerNumber) return;
  const engine::Vector3 at = collision.contacts.front().point;
  const bool strong = impact >= relativeSpeedForStrongHit;
  if (layer == chatacterLayerNumber && impact > relativeSpeedForHitSmallDynamic) {
    VehicleSounds::PlaySoundAtPoint(ContactAudioSource.Get(), at, VehicleSounds::Hit::CarHitHuman);
    return;
  }
  if (layer == staticObjectLayerNumber || layer == complexStaticObjectLayerNumber) {
    VehicleSounds::PlaySoundAtPoint(ContactAudioSource.Get(), at,
                                    strong ? VehicleSounds::Hit::StrongCarHit : VehicleSounds::Hit::CarHit);
  } else if (layer == bigDynamicLayerNumber) {
    if (impact > relativeSpeedForHitSmallDynamic)
      VehicleSounds::PlaySoundAtPoint(ContactAudioSource.Get(), at,
                                      strong ? VehicleSounds::Hit::StrongCarHit : VehicleSounds::Hit::CarHitCar);
  } else if (layer == defaultLayerNumber) {
    VehicleSounds::PlaySoundAtPoint(ContactAudioSource.Get(), at,
                                    strong ? VehicleSounds::Hit::StrongCarHit : VehicleSounds::Hit::CarHitCar);
  } else if (layer == smallDynamicLayerNumber) {
    if (impact > relativeSpeedForHitSmallDynamic && hitTimer <= 0) {
      // Started even when no sound follows, as for a body of mass 5 or more, so a heap of small
      // objects does not rattle on every contact.
      hitTimer = 1;
      const engine::Rigidbody* body = collision.rigidbody;
      if (!body)
        VehicleSounds::PlaySoundAtPoint(ContactAudioSource.Get(), at,
                                        strong ? VehicleSounds::Hit::StrongCarHit : VehicleSounds::Hit::CarHit);
      else if (body->mass < 5)
        VehicleSounds::PlaySoundAtPoint(ContactAudioSource.Get(), at, VehicleSounds::Hit::CarHitHuman);
    }
  }
}

engine::Transform* DrivableVehicle::VehicleRoot() const { return const_cast<DrivableVehicle*>(this)->transform(); }

void DrivableVehicle::SetCurrentDriver(HitEntity* driver) { CurrentDriver.Reset(driver); }

// An index outside the list gives null, as does an unset point.
engine::SceneObject* DrivableVehicle::EnterPoint(int index) const {
  const auto& points = VehiclePoints.EnterFromPositions;
  if (index < 0 || index >= static_cast<int>(points.size())) return nullptr;
  return points[static_cast<size_t>(index)].Get();
}

// Both outputs are written in every case: zeros without a parts template, otherwise the template's
// values, so it also works while nobody is driving.
void DrivableVehicle::PlayerDriverStatusPose(engine::Vector3& position, engine::Vector3& eulerAngles) const {
  position = engine::Vector3(0);
  eulerAngles = engine::Vector3(0);
  if (const VehicleSpecific* specific = VehicleSpecificPrefab.Get()) {
    position = specific->PlayerDriverStatusPosition;
    eulerAngles = specific->PlayerDriverStatusRotation;
  }
}
