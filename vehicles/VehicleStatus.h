#pragma once
// The vehicle's hit entity: health, smoke that thickens in four stages as it
// falls, fire at the last stage, and on death the wreck, the blast, the
// driver thrown out and the vehicle back in the pool.
#include <string>
#include <vector>

#include "combat/AimedWeapon.h"
#include "combat/HitEntity.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine
class DrivableVehicle;

enum class SmokeState : int { None = 0, Low = 1, Medium = 2, Critical = 3 };

struct Smoke {
  ::SmokeState SmokeState = ::SmokeState::None;
  engine::Ref<engine::SceneObject> SmokeParticle;
  static void Reflect(engine::reflect::FieldList<Smoke>& t);
};

class VehicleStatus : public HitEntity, public VehicleShell {
 public:
  static constexpr float DeadVelocity = 250000;
  static constexpr float CorpseVelocityPower = 10;
  static constexpr float BurnDamage = 10;
  static constexpr float BurnPeriod = 1;
  // Health share thresholds, searched in order: above 0.7 no smoke, and so on.
  struct SmokeRate {
    float above;
    SmokeState state;
  };
  static constexpr SmokeRate SmokeRates[] = {
      {0.7f, SmokeState::None}, {0.5f, SmokeState::Low}, {0.2f, SmokeState::Medium}, {0.0f, SmokeState::Critical}};

  // Fields, in data order.
  bool IsArmored = false;
  std::vector<engine::Ref<engine::SceneObject>> AdditionalColliders;
  engine::Ref<engine::SceneObject> DestroyReplace;
  engine::Vector3 DestroyOffset{0, 0, 0};
  engine::Ref<engine::SceneObject> SmokePoint;
  std::vector<Smoke> CarSmokes;
  // The blast on death: a template with an Explosion component.
  engine::Ref<engine::SceneObject> Explosion;
  float ReplacementDestroyTime = 5;

  // Hooks.
  void Start() override;
  void OnEnable() override;

  void Initialization(bool setUpHealth) override;
  void OnHit(DamageType damageType, HitEntity* owner, float damage, const engine::Vector3& hitPos,
             const engine::Vector3& hitVector, float defenceReduction) override;
  void OnDie() override;

  // VehicleShell.
  VehicleBody* RootVehicle() const override;
  HitEntity* GetVehicleDriver() const override;

  // Health share to one decimal place, half-way to the even digit (for displays).
  float HealthProcent() const;
  // The unrounded share the smoke stages are chosen by.
  float HealthShare() const;
  void Repair(float amount);
  void SetCameraIgnoreCollision();
  void RemoveCameraIgnoreCollision();
  void UpdateSmokeState();
  SmokeState CalculateSmokeState(float currentHpProcent) const;
  engine::SceneObject* GetCurrentSmoke(SmokeState state) const;
  void IgniteCar();
  void WorsenRelations();
  void OnDieAction(bool notDie);
  void DeInitOnExplosion();

  SmokeState CurrentSmokeState() const { return currentSmokeState; }
  engine::SceneObject* CurrentSmokeObject() const { return currentSmoke.Get(); }
  bool IsBurning() const { return burned; }
  engine::SceneObject* LastWreck() const { return destroyedObject.Get(); }
  DrivableVehicle* Vehicle() const;

 private:
  void OnVehicleReturned(engine::SceneObject*);
  void OnVehicleReturnedDropMarkers(engine::SceneObject*);
  engine::Routine Burning();
  void ReturnSmoke();

  mutable engine::Ref<DrivableVehicle> rootDrivableVehicle;
  SmokeState currentSmokeState = SmokeState::None;
  engine::Ref<engine::SceneObject> rootObject;
  engine::Ref<engine::SceneObject> destroyedObject;
  engine::Ref<engine::SceneObject> currentSmoke;
  bool burned = false;
  engine::RoutineHandle burning;
  std::vector<engine::Ref<engine::Behaviour>> ignoreCollisionsInstance;
};
