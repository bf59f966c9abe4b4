/*
 * Builds physics test scenes in a runtime that each test gets afresh. Make places an object and
 * puts it on a named layer; the box and ball builders add a collider to it, and the dynamic ones a
 * Rigidbody as well. The builders return live objects, so a test can adjust them further before
 * simulated time passes in Steps.
 */
#pragma once
// The smallest scenes the physics tests need: a runtime, a ground, boxes and balls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace physics_test {

using namespace engine;

class PhysicsFixture : public ::testing::Test {
 protected:
  Runtime rt;

  SceneObject* Make(const std::string& name, const Vector3& pos, const std::string& layer = "Default") {
    SceneObject* o = rt.world().CreateObject(name);
    o->transform()->SetPosition(pos);
    o->SetLayer(Layers::NameToLayer(layer));
    return o;
  }
  SceneObject* StaticBox(const std::string& name, const Vector3& pos, const Vector3& size,
                         const std::string& layer = "Default") {
    SceneObject* o = Make(name, pos, layer);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  // The slab is 1 m thick and centred at y -0.5, so its top lies at y 0 and a test's y coordinates
  // read as heights above the ground.
  SceneObject* Ground(const std::string& layer = "Default") {
    return StaticBox("Ground", Vector3(0, -0.5f, 0), Vector3(400, 1, 400), layer);
  }
  Rigidbody* DynamicBox(const std::string& name, const Vector3& pos, const Vector3& size = Vector3(1), float mass = 1,
                        const std::string& layer = "Default") {
    SceneObject* o = Make(name, pos, layer);
    o->AddComponent<BoxCollider>()->size = size;
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  Rigidbody* Ball(const std::string& name, const Vector3& pos, float radius = 0.5f, float mass = 1) {
    SceneObject* o = Make(name, pos);
    o->AddComponent<SphereCollider>()->radius = radius;
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  // Physics steps of 0.02 s, one per frame.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Step(Time::fixedDeltaTime());
  }
};

}  // namespace physics_test
