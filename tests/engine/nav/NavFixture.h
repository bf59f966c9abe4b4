#pragma once
// The smallest scenes the navigation tests walk: boxes on a runtime's world.
#include <gtest/gtest.h>

#include <string>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"

namespace nav_test {

using namespace engine;

// Where a point stands on the ground plan.
inline Vector3 Flat(const Vector3& p) { return Vector3(p.x, 0, p.z); }

// A 40 x 40 m yard; a wall 1 m thick and 10 m long across the middle, along z.
class NavTest : public ::testing::Test {
 protected:
  Runtime rt;
  NavMeshBuildSettings settings = Fine();

  // Street-level cells, so edges sit where the checks below expect them.
  static NavMeshBuildSettings Fine() {
    NavMeshBuildSettings s;
    s.cellSize = 0.2f;
    s.tileSize = 64;
    return s;
  }

  SceneObject* Box(const std::string& name, const Vector3& pos, const Vector3& size) {
    SceneObject* o = rt.world().CreateObject(name);
    o->transform()->SetPosition(pos);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  void Yard(bool wall = true) {
    Box("Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
    if (wall) Box("Wall", Vector3(0, 1, 0), Vector3(1, 2, 10));
  }
  NavMeshAgent* Agent(const std::string& name, const Vector3& at, float radius = 0.5f, float speed = 3.5f) {
    SceneObject* o = rt.world().CreateObject(name);
    o->transform()->SetPosition(at);
    auto* a = o->AddComponent<NavMeshAgent>();
    a->radius = radius;
    a->speed = speed;
    return a;
  }
  static bool InWall(const Vector3& p) { return std::abs(p.x) < 0.5f && std::abs(p.z) < 5; }
};

}  // namespace nav_test
