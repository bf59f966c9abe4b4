/*
 * Gives camera tests a small world that they step by hand. A test adds its modes under root, calls
 * MakeManager once they exist, then alternates Frames with checks on the camera's pose. The time
 * scale is global and outlives the runtime member, so it is set back to 1 on both sides of a test.
 */
#pragma once
// The smallest camera rig: the root "GameCamera" with the camera, the input hub,
// the collision object and whatever modes a test adds, then the manager.
#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "camera/Collision/CameraCollision.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "ui/InputManager.h"
#include "ui/ThirdPersonInput.h"

namespace camera_test {

using engine::Vector3;
using Game::Character::CameraManager;
using Game::Character::Modes::Type;

// A derived fixture must call this SetUp before using root, camera or target, which are null until
// then.
class RigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::SetTimeScale(1);
    root = rt.world().CreateObject("GameCamera");
    engine::SceneObject* camObject = rt.world().CreateObject("Camera", root->transform());
    camera = camObject->AddComponent<engine::Camera>();
    engine::SceneObject* hubObject = rt.world().CreateObject("CameraInput", root->transform());
    hubObject->AddComponent<Game::Character::Input::ThirdPersonInput>();
    hub = hubObject->AddComponent<Game::Character::Input::InputManager>();
    engine::SceneObject* collisionObject = rt.world().CreateObject("Collision", root->transform());
    collision = collisionObject->AddComponent<Game::Character::CollisionSystem::CameraCollision>();
    target = rt.world().CreateObject("Hero");
  }
  void TearDown() override { engine::Time::SetTimeScale(1); }

  template <class M>
  M* AddMode(const std::string& name) {
    engine::SceneObject* o = rt.world().CreateObject(name, root->transform());
    return o->AddComponent<M>();
  }
  // The manager last, as in the rig template, so that it finds every mode.
  CameraManager* MakeManager(CameraMode* home) {
    engine::SceneObject* o = rt.world().CreateObject("Manager", root->transform());
    // The object stays off while its component is added and the three references are set, so the
    // manager is switched on with all of them in place.
    o->SetActive(false);
    CameraManager* m = o->AddComponent<CameraManager>();
    m->RigCamera.Reset(camera);
    m->ActivateModeOnStart.Reset(home);
    m->CameraTarget.Reset(target);
    o->SetActive(true);
    return m;
  }
  // One step is one frame; the tests count 60 of them as a second of game time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Step();
  }
  Vector3 CameraPos() const { return camera->transform()->position(); }

  engine::Runtime rt;
  // These pointers refer to objects living in the world of rt and own nothing; target is invalid
  // once a test destroys it.
  engine::SceneObject* root = nullptr;
  engine::Camera* camera = nullptr;
  Game::Character::Input::InputManager* hub = nullptr;
  Game::Character::CollisionSystem::CameraCollision* collision = nullptr;
  engine::SceneObject* target = nullptr;
};

}  // namespace camera_test
