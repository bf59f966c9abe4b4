#pragma once
// The hero as the game sets it up, driven through the keys: the rig (with its
// input hub) first, then the hero, whose own start runs the initializer order.
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "combat/WeaponController.h"
#include "combat/WeaponHolder.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "hero/Player.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {

using Game::Character::CameraManager;
using MoveState = Player::MoveState;

// A weapon controller that only says what it holds and what it was asked.
class FakeWeapon : public engine::Behaviour, public WeaponHolder {
 public:
  bool ranged = true;
  int holds = 0, attacks = 0;
  bool aiming = false;
  void Hold() override { ++holds; }
  bool CurrentWeaponIsRanged() const override { return ranged; }
  void Attack() override { ++attacks; }
  void Aim(bool on) override { aiming = on; }
};

class PlayerFixture : public HeroFixture {
 protected:
  Player* player = nullptr;
  FakeWeapon* weapon = nullptr;
  CameraManager* cameras = nullptr;
  std::vector<std::shared_ptr<engine::CrossPlatformInput::VirtualAxis>> axes;

  void SpawnPlayer(bool withWeapon = true, bool rangedWeapon = true) {
    engine::Input::ReleaseAll();
    // The movement axes belong to whoever shows a stick; the keys feed them.
    for (const char* axis : {"Horizontal", "Vertical"})
      if (!engine::CrossPlatformInput::AxisExists(axis)) axes.push_back(engine::CrossPlatformInput::RegisterAxis(axis));
    FlatGround();
    engine::Instantiate(engine::Templates::Get("GameCamera"));
    cameras = CameraManager::Instance();
    hero = engine::Instantiate(engine::Templates::Get("Hero"), Vector3(0), engine::math::Euler(0, 0, 0));
    if (withWeapon) {
      // The fake stands in for the template's own weapon controller.
      if (auto* real = hero->GetComponent<WeaponController>()) engine::World::Get().DestroyImmediate(real);
      weapon = hero->AddComponent<FakeWeapon>();
      weapon->ranged = rangedWeapon;
    }
    player = hero->GetComponent<Player>();
    human = player;
    controller = hero->GetComponent<AnimationController>();
    // The fixtures try the code's own landings and glide; the template's superhero
    // landings and glide brake are played by the game's scripted runs.
    controller->useSuperheroLandings = false;
    controller->glideFallSpeed = 0;
    player->UpdateOnFallImpact();
    body = hero->GetComponent<engine::Rigidbody>();
    Frames(3);
  }
  void TearDown() override {
    engine::Input::ReleaseAll();
    for (auto& axis : axes) engine::CrossPlatformInput::UnRegisterVirtualAxis(axis->name());
  }
  void Frames(int n) { rt.StepFrames(n); }
  void Hold(const std::vector<const char*>& keys, bool down = true) {
    for (const char* k : keys) ASSERT_TRUE(engine::Input::InjectKey(k, down)) << k;
  }
  std::string CameraConfig() const { return cameras->GetCurrentCameraMode()->Configuration()->GetCurrentMode(); }
};

}  // namespace hero_test
