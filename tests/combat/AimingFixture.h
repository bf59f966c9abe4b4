/*
 * Provides a scene and a settable gun for driving the aiming component without the real game.
 * SetUp builds the camera, the canvas and the crosshair; a test then adds boxes or entities, calls
 * MakeAim and steps the runtime with Frames. MakeAim has to come before CrosshairScreen, because
 * aim is null until then.
 */
#pragma once
// The smallest aiming scene: a camera at (0, 1, 0) looking down +z, a canvas
// with the crosshair's home point at the screen's centre and the crosshair
// image, the aiming component, and boxes to shoot.
#include <gtest/gtest.h>

#include "combat/AimedWeapon.h"
#include "combat/HitEntity.h"
#include "combat/TargetManager.h"
#include "core/BaseProfile.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "player/FactionsManager.h"
#include "tests/player/TempPrefs.h"

namespace aiming_test {

using engine::Vector3;
using Game::Character::CharacterController::TargetManager;
using Game::Character::CharacterController::TargetType;

// A ranged weapon as the aiming side sees it.
class FakeGun : public engine::Behaviour, public AimedWeapon {
 public:
  engine::Ref<engine::SceneObject> muzzle, secondMuzzle;
  float distance = 0;
  bool ignoreMuzzleDirection = false;
  Vector3 lastHit{0, 0, 0}, lastDirection{0, 0, 1};
  // A test fills in lastHit and lastDirection first and then calls this, so that listeners asking
  // for the last shot get the right one.
  Multicast<> afterAttack;

  // Null until a muzzle is set, which lets a test try a gun without one.
  engine::Transform* MuzzleTransform() const override { return muzzle ? muzzle->transform() : nullptr; }
  engine::Transform* SecondMuzzleTransform() const override {
    return secondMuzzle ? secondMuzzle->transform() : nullptr;
  }
  float ShotDistance() const override { return distance; }
  bool IgnoresMuzzleDirection() const override { return ignoreMuzzleDirection; }
  Vector3 LastShotPosition() const override { return lastHit; }
  Vector3 LastShotDirection() const override { return lastDirection; }
  // Returned by reference, so listeners join the very event the test raises.
  Multicast<>& AfterShotEvent() override { return afterAttack; }
};

// Gives tests a single component that is both a hit entity and a vehicle shell, made with
// Entity<Car>.
class Car : public HitEntity, public VehicleShell {};

class AimingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time scale is static and survives the runtime, so it is set both before and after each
    // test.
    engine::Time::SetTimeScale(1);
    factions = rt.world().CreateObject("Factions")->AddComponent<FactionsManager>();
    engine::SceneObject* camObject = rt.world().CreateObject("Camera");
    camObject->transform()->SetPosition(Vector3(0, 1, 0));
    camera = camObject->AddComponent<engine::Camera>();

    engine::SceneObject* canvasObject = rt.world().CreateObject("Canvas");
    canvasObject->AddComponent<engine::ui::RectTransform>();
    canvasObject->AddComponent<engine::ui::Canvas>();
    engine::SceneObject* homeObject = rt.world().CreateObject("Home", canvasObject->transform());
    home = homeObject->AddComponent<engine::ui::RectTransform>();
    engine::SceneObject* crossObject = rt.world().CreateObject("Crosshair", canvasObject->transform());
    crossObject->AddComponent<engine::ui::RectTransform>()->sizeDelta = engine::Vector2(32, 32);
    crosshair = crossObject->AddComponent<engine::ui::Image>();
  }
  void TearDown() override { engine::Time::SetTimeScale(1); }

  // The aiming component, enabled once its links are set (as a template would have them).
  TargetManager* MakeAim(bool withCrosshair = true) {
    engine::SceneObject* o = rt.world().CreateObject("Aim");
    // On an active object the component would be enabled as soon as it is added, before its camera
    // and masks are set.
    o->SetActive(false);
    aim = o->AddComponent<TargetManager>();
    aim->Camera.Reset(camera);
    aim->ShootingLayerMask = engine::AllLayers;
    aim->AimingLayerMask = engine::AllLayers;
    // Without the crosshair both links stay empty, although the objects still exist on the canvas.
    if (withCrosshair) {
      aim->CrosshairImage.Reset(crosshair);
      aim->CrosshairStart.Reset(home);
    }
    o->SetActive(true);
    return aim;
  }
  // The position is the box's centre and size its full edge lengths: a unit box at z 8 has its
  // near face at 7.5.
  engine::SceneObject* Box(const char* name, const Vector3& at, const Vector3& size = Vector3(1, 1, 1),
                           const char* layer = "Default") {
    engine::SceneObject* o = rt.world().CreateObject(name);
    o->SetLayer(std::string_view(layer));
    o->transform()->SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->size = size;
    return o;
  }
  template <class E = HitEntity>
  E* Entity(const char* name, const Vector3& at, Faction faction = Faction::Civilian,
            const Vector3& size = Vector3(1, 1, 1), const char* layer = "Default") {
    E* e = Box(name, at, size, layer)->template AddComponent<E>();
    // Set first, so that the faction is in place when Initialization runs.
    e->Faction = faction;
    e->Initialization(true);
    return e;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Step();
  }
  Vector3 CrosshairScreen() const { return aim->CurrCrosshairPosition(); }

  // Declared before the runtime, so it is built first and destroyed last; the runtime lives wholly
  // within the temporary preferences.
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  // These pointers own nothing; the objects belong to the runtime's world.
  FactionsManager* factions = nullptr;
  engine::Camera* camera = nullptr;
  engine::ui::RectTransform* home = nullptr;
  engine::ui::Image* crosshair = nullptr;
  TargetManager* aim = nullptr;
};

}  // namespace aiming_test
