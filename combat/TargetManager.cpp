/*
 * Finds where shots land and steers the crosshair. A repeating probe, SlowUpdate, looks along the
 * camera's ray through the home point and stores a living entity found there as the auto-aim
 * target; Update then glides the crosshair towards it and sets its colour. A shot from the camera
 * takes its aim point from where the crosshair now stands, leaves from the muzzle if there is one
 * and ends in CastWithRay, as the other shots do. The cast result is one shared member, so a
 * returned reference holds until the next cast.
 */
#include "combat/TargetManager.h"

#include "camera/CameraManager.h"
#include "combat/AimedWeapon.h"
#include "combat/HitEntity.h"
#include "core/BaseProfile.h"
#include "engine/log/Log.h"
#include "engine/math/Vectors.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "player/FactionsManager.h"
#include "player/PlayerInteractionsManager.h"

namespace Game::Character::CharacterController {

using engine::Vector3;

namespace {
engine::Ref<TargetManager> instance;

// Shots and the probe pass through trigger volumes (water, pickup zones): they are not solid.
constexpr auto Triggers = engine::QueryTriggerInteraction::Ignore;

// Looks on the collider's own object alone, so a limb counts only if it carries a HitEntity
// itself.
HitEntity* EntityOn(engine::Collider* collider) {
  if (!collider || !collider->gameObject()) return nullptr;
  return collider->gameObject()->GetComponent<HitEntity>();
}

AimedWeapon* HeroWeaponInHand() {
  auto* hero = dynamic_cast<engine::Component*>(PlayerInteractionsManager::Player());
  if (!hero || !hero->gameObject()) return nullptr;
  auto* holder = hero->gameObject()->GetComponent<AimedWeaponHolder>();
  return holder ? holder->CurrentAimedWeapon() : nullptr;
}

// The shooter's own body: his object and everything under it, and any body part
// that passes its hits on to him.
bool OwnBody(const engine::Collider* collider, HitEntity* owner) {
  if (!owner || !collider || !collider->gameObject()) return false;
  if (collider->transform()->IsChildOf(owner->transform())) return true;
  HitEntity* entity = collider->gameObject()->GetComponent<HitEntity>();
  return entity && entity->BodyOwner() == owner;
}

// The first hit along the ray that is not the shooter's own body. A ray never
// reports a collider it starts inside, so an own hit is stepped into and the
// ray goes on from there; a body of many parts is passed a few parts at a time.
bool RaycastPastOwner(HitEntity* owner, const engine::Ray& ray, float maxDistance, std::uint32_t mask,
                      engine::RaycastHit& hit) {
  constexpr int MaxOwnParts = 16;
  constexpr float StepInside = 1e-3f;
  float travelled = 0;
  for (int i = 0; i <= MaxOwnParts; ++i) {
    const Vector3 from = ray.origin + ray.direction * travelled;
    if (!engine::Physics::Raycast(from, ray.direction, hit, maxDistance - travelled, mask, Triggers)) return false;
    if (!OwnBody(hit.collider, owner)) {
      // Measured from the original start again: an own hit at 0.4 restarts the ray at 0.401, and a
      // wall 2.0 further on is reported at 2.401.
      hit.distance += travelled;
      return true;
    }
    travelled += hit.distance + StepInside;
    if (travelled >= maxDistance) return false;
  }
  return false;
}

Vector3 ToScreen3(engine::Vector2 v) { return Vector3(v.x, v.y, 0); }

// Where the element's pivot sits in its parent as its values stand now, within the parent's rect of the
// last layout (a stretched parent knows its size only from there).
engine::Vector2 PivotInParent(const engine::ui::RectTransform& r, const engine::ui::RectTransform& parent) {
  const engine::ui::Rect p = parent.cachedRect();
  // With a parent rect from (-400, -300) sized 800 by 600 and both anchors at 0.5, the anchors
  // meet at (0, 0), so an anchoredPosition of (10, 20) is the answer. With the anchors apart, the
  // pivot picks the point between them.
  const engine::Vector2 aMin = p.min() + p.size() * r.anchorMin;
  const engine::Vector2 aMax = p.min() + p.size() * r.anchorMax;
  return aMin + (aMax - aMin) * r.pivot + r.anchoredPosition;
}
}  // namespace

// A negative number, as before Awake, makes CastWithRay leave out the search behind a vehicle's
// shell.
int TargetManager::chatacterLayerNumber_ = -1;

TargetManager* TargetManager::Instance() { return instance.Get(); }

void TargetManager::Awake() {
  instance.Reset(this);
  ShotAiming::Install(this);
  chatacterLayerNumber_ = engine::Layers::NameToLayer("Character");
}

void TargetManager::OnDestroy() {
  ShotAiming::Uninstall(this);
  // Each global slot is cleared only if this object still holds it, so a newer TargetManager keeps
  // its place.
  if (IAutoAimSource::Current() == this) IAutoAimSource::Unregister();
  if (instance.Get() == this) instance.Reset();
}

void TargetManager::OnEnable() {
  // A second aiming created later and then destroyed leaves the scene without one: enabling takes the post back.
  ShotAiming::Install(this);
  // The rest runs once per object, so enabling it again does not start a second repeating probe.
  if (setUp_) return;
  setUp_ = true;
  IAutoAimSource::Register(this, this);
  if (!Camera) Camera.Reset(ShotCamera());
  if (!CrosshairImage) engine::log::Warning("Crosshair Image is not set!");
  // Without these two parts there is no probe and no auto-aim, but the object stays installed and
  // still resolves shots.
  if (!CrosshairImage || !CrosshairStart) {
    UseAutoAimValue = false;
    return;
  }
  crosshairReady_ = true;
  if (aimingUpdateRate <= 0) {
    engine::log::Error("TargetManager on '{}': aimingUpdateRate must be above 0 (was {}); probing every 0.5 s",
                       gameObject()->name, aimingUpdateRate);
    aimingUpdateRate = 0.5f;
  }
  // Called by name, so the string has to match the method registered at the end.
  engine::InvokeRepeating(this, "SlowUpdate", 0, aimingUpdateRate);
  LoadAutoAim();
}

void TargetManager::Start() {
  // A HUD created before the camera rig finds the rig's camera here.
  if (!Camera) Camera.Reset(ShotCamera());
  if (!crosshairReady_) return;
  // The home point is read from the layout: when enabled, the HUD around it may not have been built yet.
  engine::ui::Canvas::ForceUpdateCanvases();
  crosshairImagePosition = HomePoint();
  // Both points start at home, or the crosshair would glide in from wherever the fields began.
  ropeAimPosition = crosshairImagePosition;
}

engine::Camera* TargetManager::ShotCamera() const {
  if (engine::Camera* c = Camera.Get()) return c;
  if (auto* rig = Game::Character::CameraManager::Instance())
    if (engine::Camera* c = rig->RigCamera.Get()) return c;
  return engine::Camera::main();
}

float TargetManager::FarClip() const {
  engine::Camera* c = ShotCamera();
  return c ? c->farClipPlane : 1000.f;
}

Vector3 TargetManager::HomePoint() const {
  // The marker's position is used if there is one, else the middle of the view: 1920 by 1080 gives
  // (960, 540).
  if (engine::ui::RectTransform* home = CrosshairStart.Get()) return ToScreen3(home->screenPosition());
  engine::Camera* c = ShotCamera();
  return c ? Vector3(c->pixelWidth() * 0.5f, c->pixelHeight() * 0.5f, 0) : Vector3(0, 0, 0);
}

Vector3 TargetManager::CurrCrosshairPosition() const {
  engine::ui::Image* image = CrosshairImage.Get();
  if (!image) return HomePoint();
  engine::ui::RectTransform* rt = image->rectTransform();
  if (!rt) return HomePoint();
  // Read from the values as they stand, so a move made this frame counts before the next layout.
  if (engine::ui::RectTransform* parent = rt->parentRect())
    return ToScreen3(parent->LocalToScreen(PivotInParent(*rt, *parent)));
  return ToScreen3(rt->screenPosition());
}

void TargetManager::PlaceCrosshair(const Vector3& screen) {
  engine::ui::Image* image = CrosshairImage.Get();
  engine::ui::RectTransform* rt = image ? image->rectTransform() : nullptr;
  if (!rt) return;
  engine::ui::RectTransform* parent = rt->parentRect();
  if (!parent) return;
  const engine::Vector2 want = parent->ScreenToLocal(engine::Vector2(screen.x, screen.y));
  // anchoredPosition counts from the anchors, so the difference is added and the point is not set
  // directly. To bring a pivot at (10, 20) to (50, 10), it changes by (40, -10).
  rt->anchoredPosition += want - PivotInParent(*rt, *parent);
}

Vector3 TargetManager::TargetLocalOffset() const {
  engine::SceneObject* target = AutoAimTargetObject.Get();
  if (!target) return Vector3(0, 0, 0);
  const engine::Transform* t = target->transform();
  return t->right() * autoAimOffset.x + t->up() * autoAimOffset.y + t->forward() * autoAimOffset.z;
}

engine::Ray TargetManager::GetCameraScreenPointToRay() const {
  engine::Camera* c = ShotCamera();
  if (!c) return engine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 1));
  // Uses the home point, not the moved crosshair; otherwise a crosshair drawn to a target would
  // keep finding that target.
  return c->ScreenPointToRay(HomePoint());
}

bool TargetManager::CrosshairRay(engine::Ray& ray) const {
  // Refuses here, because the call below answers with a stock forward ray when there is no camera.
  if (!ShotCamera()) return false;
  ray = GetCameraScreenPointToRay();
  return true;
}

void TargetManager::SlowUpdate() {
  // Cleared first, so that each early return leaves no target.
  AutoAimTargetObject.Reset();
  if (!isActiveAndEnabled() || !ShotCamera()) return;
  const engine::Ray ray = GetCameraScreenPointToRay();
  // The hero under his own crosshair is never his own target.
  auto* hero = dynamic_cast<HitEntity*>(PlayerInteractionsManager::Player());
  engine::RaycastHit hit;
  if (!RaycastPastOwner(hero, ray, FarClip(), AimingLayerMask, hit)) return;
  HitEntity* entity = EntityOn(hit.collider);
  if (!entity || entity->IsDead()) return;
  AutoAimTargetObject.Reset(entity->gameObject());
  autoAimOffset = entity->NpcShootVectorOffset;
}

void TargetManager::Update() {
  // With a speed of 10 and a frame of 0.02 s this covers a fifth of the gap that is left. The goal
  // is the one set in the previous frame, since UpdateCrosshair runs last.
  ropeAimPosition =
      engine::math::Lerp(ropeAimPosition, crosshairImagePosition, autoAimPositioningSpeed * engine::Time::deltaTime());
  if (!crosshairReady_ || !CrosshairImage) return;
  if (UseAutoAimValue) PlaceCrosshair(ropeAimPosition);
  UpdateCrosshair();
}

void TargetManager::UpdateCrosshair() {
  engine::ui::Image* image = CrosshairImage.Get();
  if (HideCrosshair) {
    if (image->enabled()) image->SetEnabled(false);
    return;
  }
  // The frame that shows the crosshair again does no more; its goal and colour follow in the next
  // one.
  if (!image->enabled()) {
    image->SetEnabled(true);
    return;
  }
  engine::SceneObject* target = AutoAimTargetObject.Get();
  if (!target) {
    crosshairImagePosition = HomePoint();
    image->color = CrosshairColor;
    return;
  }
  engine::Camera* c = ShotCamera();
  crosshairImagePosition =
      MoveCrosshair && c ? c->WorldToScreenPoint(target->transform()->position() + TargetLocalOffset()) : HomePoint();
  // WorldToScreenPoint puts the depth in z, which must not enter the blend of screen points.
  crosshairImagePosition.z = 0;
  image->color = ColorCrosshair && UseAutoAimValue ? engine::Color::Red() : CrosshairColor;
}

const CastResult& TargetManager::ShootFromCamera(HitEntity* owner, const Vector3& scatter, AimedWeapon* customWeapon) {
  Vector3 direction;
  // A shot distance of 0, used when no weapon is given, becomes the far clip distance in the
  // longer overload.
  return ShootFromCamera(owner, scatter, direction, customWeapon ? customWeapon->ShotDistance() : 0, customWeapon,
                         false);
}

const CastResult& TargetManager::ShootFromCamera(HitEntity* owner, const Vector3& scatter, Vector3& shotDirection,
                                                 float maxShotDistance, AimedWeapon* customWeapon, bool humanoidShoot) {
  engine::Camera* cam = ShotCamera();
  const float far = FarClip();
  if (maxShotDistance <= 0) maxShotDistance = far;
  AimedWeapon* weapon = customWeapon ? customWeapon : HeroWeaponInHand();
  engine::Transform* muzzle = weapon ? weapon->MuzzleTransform() : nullptr;

  engine::Ray aimRay = cam ? cam->ScreenPointToRay(CurrCrosshairPosition()) : engine::Ray();
  if (!cam && muzzle) aimRay = engine::Ray(muzzle->position(), muzzle->forward());
  // The crosshair's point lies beyond the shooter: a camera over his shoulder may
  // see the ray graze his own body, and a shot at that would turn back on him.
  engine::RaycastHit hit;
  // Aiming takes two rays: this one finds the point under the crosshair, and the shot is then cast
  // from its own origin, so cover between the muzzle and that point still stops it. If nothing is
  // hit, the point lies at the far clip distance.
  const Vector3 aimPoint =
      RaycastPastOwner(owner, aimRay, far, ShootingLayerMask, hit) ? hit.point : aimRay.GetPoint(far);

  // Without a muzzle to leave from, the shot leaves the camera along the crosshair's ray.
  Vector3 origin = aimRay.origin;
  Vector3 direction = aimRay.direction;
  if (muzzle) {
    origin = muzzle->position();
    if (humanoidShoot && owner) {
      const engine::Transform* body = owner->transform();
      const Vector3 local = body->InverseTransformPoint(origin);
      // Keeps the muzzle's sideways offset but pulls the start back into the body's plane at hold
      // height: local (0.2, 1.1, 0.9) with a hold height of 1.4 becomes (0.2, 1.4, 0). A target
      // nearer than the muzzle's tip is then still ahead of the ray.
      origin = body->TransformPoint(Vector3(local.x, HumanoidWeaponHoldPosition.y, 0));
    }
    direction = engine::math::Normalize(aimPoint - origin);
    // A negative dot product means the point lies more than 90 degrees off the muzzle's forward;
    // the camera's forward is taken instead, so the shot does not fly backwards.
    if (!weapon->IgnoresMuzzleDirection() && engine::math::Dot(direction, muzzle->forward()) < 0)
      direction = cam ? cam->transform()->forward() : muzzle->forward();
  }
  direction = engine::math::Normalize(direction + scatter);
  shotDirection = direction;
  return CastWithRay(owner, engine::Ray(origin, direction), maxShotDistance);
}

const CastResult& TargetManager::CastWithRay(HitEntity* owner, const engine::Ray& ray, float maxDistance) {
  if (maxDistance <= 0) maxDistance = FarClip();
  // Filled in as a miss first, with type None and a ray of full length. The later steps overwrite
  // this only as far as they get.
  castResult = CastResult{};
  castResult.TargetType = TargetType::None;
  castResult.HitVector = ray.direction;
  castResult.RayLength = maxDistance;
  castResult.HitPosition = ray.GetPoint(maxDistance);

  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray.origin, ray.direction, hit, maxDistance, ShootingLayerMask, Triggers))
    return castResult;
  castResult.TargetObject = hit.collider ? hit.collider->gameObject() : nullptr;
  castResult.TargetType = TargetType::Default;
  castResult.HitPosition = hit.point;
  castResult.RayLength = engine::math::Distance(ray.origin, hit.point);

  HitEntity* entity = EntityOn(hit.collider);
  // His own body stops the ray but is not named as HitEntity.
  if (entity && entity == owner) return castResult;
  castResult.HitEntity = entity;
  // A dead or friendly entity is named in HitEntity yet keeps the type Default, for which ShootRay
  // raises no damage.
  if (!entity || entity->IsDead()) return castResult;
  if (FactionsManager::HasInstance()) {
    const Faction own = owner ? owner->Faction : Faction::NoneFaction;
    if (FactionsManager::Instance().GetRelations(own, entity->Faction) == Relations::Friendly) return castResult;
  }
  castResult.TargetType = TargetType::Enemy;

  // A shell lets the shot through to somebody inside: a second ray goes on from the hit point for
  // VehiclePierceRange on the Character layer alone, and a person found there replaces the shell
  // as the one hit. If nobody is found, the shell stays the target.
  if (dynamic_cast<VehicleShell*>(entity) && chatacterLayerNumber_ >= 0) {
    engine::RaycastHit behind;
    if (engine::Physics::Raycast(hit.point, ray.direction, behind, VehiclePierceRange, 1u << chatacterLayerNumber_,
                                 Triggers))
      if (HitEntity* person = EntityOn(behind.collider)) {
        castResult.HitPosition = behind.point;
        castResult.HitEntity = person;
      }
  }
  return castResult;
}

const CastResult& TargetManager::ShootAt(HitEntity* owner, const Vector3& direction, float maxShootDistance) {
  const Vector3 from = owner ? owner->transform()->position() + HumanoidWeaponHoldPosition : HumanoidWeaponHoldPosition;
  return CastWithRay(owner, engine::Ray(from, direction), maxShootDistance);
}

const CastResult& TargetManager::ShootFromAt(HitEntity* owner, const Vector3& fromPos, const Vector3& direction,
                                             float maxShootDistance) {
  return CastWithRay(owner, engine::Ray(fromPos, direction), maxShootDistance);
}

void TargetManager::ShowAutoAimOnToggle() {
  engine::ui::Toggle* toggle = AutoAimToggle.Get();
  if (!toggle) return;
  // The switch's own listener may be ChangeAutoAim: showing the value must not flip it back.
  showingOnToggle_ = true;
  toggle->SetIsOn(UseAutoAimValue);
  showingOnToggle_ = false;
}

void TargetManager::LoadAutoAim() {
  UseAutoAimValue = BaseProfile::ResolveValue<bool>(AutoAimKey, true);
  ShowAutoAimOnToggle();
}

void TargetManager::SaveAutoAim() { BaseProfile::StoreValue(UseAutoAimValue, AutoAimKey); }

void TargetManager::ChangeAutoAim() {
  if (showingOnToggle_) return;
  UseAutoAimValue = !UseAutoAimValue;
  ShowAutoAimOnToggle();
  crosshairImagePosition = HomePoint();
  // Placed at once, because Update stops moving the crosshair when auto-aim is off and would leave
  // it at its last place.
  PlaceCrosshair(crosshairImagePosition);
  SaveAutoAim();
}

}  // namespace Game::Character::CharacterController

using Game::Character::CharacterController::TargetManager;
ENGINE_REFLECT(TargetManager, engine::Behaviour) {
  t.Field("AimingLayerMask", &TargetManager::AimingLayerMask);
  t.Field("ShootingLayerMask", &TargetManager::ShootingLayerMask);
  t.Field("HideCrosshair", &TargetManager::HideCrosshair);
  t.Field("CrosshairImage", &TargetManager::CrosshairImage);
  t.Field("CrosshairColor", &TargetManager::CrosshairColor);
  t.Field("CrosshairStart", &TargetManager::CrosshairStart);
  t.Field("autoAimPositioningSpeed", &TargetManager::autoAimPositioningSpeed);
  t.Field("aimingUpdateRate", &TargetManager::aimingUpdateRate);
  // The data name differs from the member's. OnEnable replaces the loaded value with the profile's
  // choice, or with false if the crosshair parts are not set.
  t.Field("UseAutoAim", &TargetManager::UseAutoAimValue);
  t.Field("AutoAimToggle", &TargetManager::AutoAimToggle);
  t.Field("MoveCrosshair", &TargetManager::MoveCrosshair);
  t.Field("ColorCrosshair", &TargetManager::ColorCrosshair);
  t.Field("Camera", &TargetManager::Camera);
  t.Field("HumanoidWeaponHoldPosition", &TargetManager::HumanoidWeaponHoldPosition);
  t.Method("SlowUpdate", &TargetManager::SlowUpdate);
  t.Method("ChangeAutoAim", &TargetManager::ChangeAutoAim);
  t.Method("SaveAutoAim", &TargetManager::SaveAutoAim);
  t.Method("LoadAutoAim", &TargetManager::LoadAutoAim);
}
