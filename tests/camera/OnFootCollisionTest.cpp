// The on-foot camera with the shipped collision values: whatever the hero does
// against a wall or the street, the camera's near plane stays on the open side.
#include <algorithm>
#include <limits>

#include "RigFixture.h"
#include "camera/Config/ThirdPersonConfig.h"
#include "camera/Modes/ThirdPersonCameraMode.h"
#include "camera/Utils/Math.h"
#include "devtools/WaypointMover.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/math/Vectors.h"
#include "engine/physics/Collider.h"

namespace {

using namespace camera_test;
using engine::CrossPlatformInput;
using Game::Character::Modes::ThirdPersonCameraMode;
using Game::Character::Utils::Math;

struct SurfaceCase {
  const char* name;
  Vector3 blockCentre, blockSize;  // the obstacle, a box
  Vector3 surfacePoint, normal;    // its face toward the hero
  Vector3 heroEnd;                 // where the hero walks to (backwards), from the origin
  float lookUp;  // look stick held up from the second second on: 0.02 is a brisk mouse, 340 degrees a second
};
void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class OnFootCollisionTest : public RigFixture, public ::testing::WithParamInterface<SurfaceCase> {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    lookY = CrossPlatformInput::RegisterAxis("Vertical_R");
    engine::SceneObject* street = rt.world().CreateObject("Street");
    street->transform()->SetPosition(Vector3(0, -0.5f, 0));
    street->AddComponent<engine::BoxCollider>()->size = Vector3(60, 1, 60);
    engine::SceneObject* body = rt.world().CreateObject("Body", target->transform());
    body->SetTag("Player");
    auto* capsule = body->AddComponent<engine::CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    capsule->center = Vector3(0, 0.9f, 0);
    engine::SceneObject* o = rt.world().CreateObject("ThirdPerson", root->transform());
    o->AddComponent<Game::Character::Config::ThirdPersonConfig>();
    mode = o->AddComponent<ThirdPersonCameraMode>();
    camera->transform()->SetPosition(Vector3(0, 1.5f, -1));
  }
  void TearDown() override {
    lookY->Update(0);
    CrossPlatformInput::UnRegisterVirtualAxis("Vertical_R");
    RigFixture::TearDown();
  }
  // How far the nearest corner of the camera's near plane is in front of the face.
  float Clearance(const Vector3& point, const Vector3& normal) const {
    float least = std::numeric_limits<float>::infinity();
    for (const Vector3& c : Math::GetNearPlanePoints(*camera))
      least = std::min(least, engine::math::Dot(c - point, normal));
    return least;
  }
  ThirdPersonCameraMode* mode = nullptr;
  std::shared_ptr<CrossPlatformInput::VirtualAxis> lookY;
};

TEST_P(OnFootCollisionTest, NearPlaneNeverCrossesTheSurface) {
  const SurfaceCase& c = GetParam();
  if (engine::math::SqrMagnitude(c.blockSize) > 0) {
    engine::SceneObject* block = rt.world().CreateObject("Wall");
    block->transform()->SetPosition(c.blockCentre);
    block->AddComponent<engine::BoxCollider>()->size = c.blockSize;
  }
  auto* mover = target->AddComponent<devtools::WaypointMover>();
  mover->FaceTravel = false;
  mover->Speed = 1.5f;
  mover->Waypoints = {Vector3(0, 0, 0), c.heroEnd};
  MakeManager(mode);
  Frames(60);
  lookY->Update(c.lookUp);
  float worst = std::numeric_limits<float>::infinity();
  int worstFrame = -1;
  for (int i = 0; i < 240; ++i) {
    Frames(1);
    const float clearance = Clearance(c.surfacePoint, c.normal);
    if (clearance < worst) {
      worst = clearance;
      worstFrame = i;
    }
  }
  EXPECT_GT(worst, 0.f) << "the camera saw through the surface at frame " << worstFrame;
  EXPECT_TRUE(Math::IsFinite(CameraPos()));
}

INSTANTIATE_TEST_SUITE_P(Hero, OnFootCollisionTest,
                         ::testing::Values(
                             // He backs up 2.7 m into a wall 3 m behind him: his capsule stops against its face.
                             SurfaceCase{"BacksIntoAWall", Vector3(0, 2, -3.5f), Vector3(20, 4, 1), Vector3(0, 0, -3),
                                         Vector3(0, 0, 1), Vector3(0, 0, -2.7f), 0},
                             // He stands on the street and the player pitches the camera up as far as it goes.
                             SurfaceCase{"PitchesUpAgainstTheStreet", Vector3(0, 0, 0), Vector3(0, 0, 0),
                                         Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 0.01f), 0.02f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
