#pragma once
// A runtime with a pool and the quest hub, the hero template instantiated and
// initialised as the hero's initializer does, and a driver that hands the
// locomotion controller one command per physics step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/object/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"
#include "hero/Human.h"
#include "hero/SurfaceSensor.h"

namespace hero_test {

using engine::Vector3;

// Plays the part of the hero entity's physics step: the humanoid's attack
// record, swimming while in water, footsteps, then exactly one Move.
class CommandDriver : public engine::Behaviour {
 public:
  Game::Character::CharacterController::Input command;
  bool lookAhead = true;  // look 10 m along the body's facing
  bool swimInWater = true;
  bool footsteps = false;
  std::function<void(Game::Character::CharacterController::Input&)> edit;  // per-step changes
  int steps = 0;

  void FixedUpdate() override;
};

class HeroFixture : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::SceneObject* hero = nullptr;
  AnimationController* controller = nullptr;
  Human* human = nullptr;
  CommandDriver* driver = nullptr;
  engine::Rigidbody* body = nullptr;

  void SetUp() override;

  engine::SceneObject* Box(const std::string& name, const Vector3& center, const Vector3& size,
                           const std::string& layer = "Default", const Vector3& eulerDegrees = Vector3(0));
  // A water volume whose surface is at surfaceY.
  engine::SceneObject* Water(const Vector3& center, const Vector3& size, float surfaceY);
  void FlatGround() { Box("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200)); }
  engine::SceneObject* SpawnHero(const Vector3& at, float yawDegrees = 0);
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Step(engine::Time::fixedDeltaTime());
  }
  void Seconds(float s) { Steps(static_cast<int>(s / engine::Time::fixedDeltaTime() + 0.5f)); }
  Vector3 Position() const { return hero->transform()->position(); }
  float Yaw() const;
  bool InBaseState(const char* name) const {
    return controller->MainAnimator()->GetCurrentAnimatorStateInfo(0).IsName(name);
  }
  // Walks with a stick toward a world direction, full deflection by default.
  void Stick(const Vector3& dir, float deflection = 1, bool sprint = false) {
    driver->command.camMove = dir * deflection;
    driver->command.inputMove = Vector3(0, deflection, 0);
    driver->command.sprint = sprint;
  }
};

}  // namespace hero_test
