#pragma once
// The scene's one aiming component: the on-screen crosshair, the periodic probe
// that picks an auto-aim target under the crosshair's home point, the crosshair
// sliding onto that target, and the casts that resolve every hit-scan shot of
// the hero, the vehicle guns and the NPCs into one shared CastResult.
#include "camera/IAutoAimSource.h"
#include "combat/CastResult.h"
#include "combat/ShotAiming.h"
#include "engine/math/Color.h"
#include "engine/math/Ray.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"

namespace engine {
class Camera;
class Transform;
namespace ui {
class Image;
class RectTransform;
class Toggle;
}  // namespace ui
}  // namespace engine

class AimedWeapon;
class HitEntity;

namespace Game::Character::CharacterController {

class TargetManager : public engine::Behaviour, public IAutoAimSource, public ShotAiming {
 public:
  static constexpr float VehiclePierceRange = 4.0f;
  static constexpr const char* AutoAimKey = "AutoAim";

  engine::LayerMask AimingLayerMask;
  engine::LayerMask ShootingLayerMask;
  bool HideCrosshair = false;
  engine::Ref<engine::ui::Image> CrosshairImage;
  engine::Color CrosshairColor = engine::Color::White();
  engine::Ref<engine::ui::RectTransform> CrosshairStart;
  float autoAimPositioningSpeed = 1;
  float aimingUpdateRate = 0.5f;
  bool UseAutoAimValue = true;  // the stored "AutoAim" choice, read when first enabled
  engine::Ref<engine::ui::Toggle> AutoAimToggle;
  bool MoveCrosshair = true;
  bool ColorCrosshair = true;
  engine::Ref<engine::Camera> Camera;
  engine::Vector3 HumanoidWeaponHoldPosition{0, 1, 0};

  // Run-time state.
  engine::Vector3 crosshairImagePosition{0, 0, 0};
  engine::Vector3 ropeAimPosition{0, 0, 0};
  engine::Ref<engine::SceneObject> AutoAimTargetObject;
  engine::Vector3 autoAimOffset{0, 0, 0};
  CastResult castResult;

  // The component stored at creation (null before one exists or once it is gone).
  static TargetManager* Instance();
  static int CharacterLayerNumber() { return chatacterLayerNumber_; }

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // The probe, every aimingUpdateRate seconds.
  void SlowUpdate();

  engine::Vector3 RopeAimPosition() const { return ropeAimPosition; }
  // The crosshair image's current screen position (the home point without an image).
  engine::Vector3 CurrCrosshairPosition() const;
  // IAutoAimSource.
  bool UseAutoAim() const override { return UseAutoAimValue; }
  engine::SceneObject* AutoAimTarget() const override { return AutoAimTargetObject.Get(); }
  engine::Vector3 TargetLocalOffset() const override;

  const CastResult& ShootFromCamera(HitEntity* owner, const engine::Vector3& scatter, AimedWeapon* customWeapon);
  const CastResult& ShootFromCamera(HitEntity* owner, const engine::Vector3& scatter, engine::Vector3& shotDirection,
                                    float maxShotDistance, AimedWeapon* customWeapon, bool humanoidShoot) override;
  const CastResult& CastWithRay(HitEntity* owner, const engine::Ray& ray, float maxDistance);
  const CastResult& ShootAt(HitEntity* owner, const engine::Vector3& direction, float maxShootDistance) override;
  const CastResult& ShootFromAt(HitEntity* owner, const engine::Vector3& fromPos, const engine::Vector3& direction,
                                float maxShootDistance) override;
  engine::Ray GetCameraScreenPointToRay() const;
  bool CrosshairRay(engine::Ray& ray) const override;

  void LoadAutoAim();
  void SaveAutoAim();
  void ChangeAutoAim();

 private:
  engine::Camera* ShotCamera() const;
  float FarClip() const;
  engine::Vector3 HomePoint() const;
  void PlaceCrosshair(const engine::Vector3& screen);
  void ShowAutoAimOnToggle();
  void UpdateCrosshair();

  bool setUp_ = false;
  bool crosshairReady_ = false;
  bool showingOnToggle_ = false;
  static int chatacterLayerNumber_;
};

}  // namespace Game::Character::CharacterController
