/*
 * Checks the camera's helpers against worked numbers: direction angles, easing, damping, near
 * plane corners, shared instances and file handling. The pure math tests call static functions
 * with no engine state, while the instance and near plane tests first need a World. The file test
 * works on real files under the build directory, and its steps build on each other.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "camera/Utils/CameraInstance.h"
#include "camera/Utils/IO.h"
#include "camera/Utils/Interpolation.h"
#include "camera/Utils/Math.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"

namespace {

using engine::Vector3;
using Game::Character::Utils::CameraInstance;
using Game::Character::Utils::Interpolation;
using Game::Character::Utils::Math;

// The angles carry no length, so the way back yields a unit vector and is compared with the
// normalised input. The last direction is almost straight up, where yaw is hardest to recover.
TEST(CameraMath, SphericalRoundTripGivesTheNormalisedDirection) {
  for (Vector3 d : {Vector3(0, 0, 3), Vector3(1, 2, -3), Vector3(-4, -1, 0.5f), Vector3(0, 5, 0.001f)}) {
    float yaw, elev;
    Math::ToSpherical(d, yaw, elev);
    Vector3 back;
    Math::ToCartesian(yaw, elev, back);
    const Vector3 n = glm::normalize(d);
    EXPECT_NEAR(back.x, n.x, 1e-5f);
    EXPECT_NEAR(back.y, n.y, 1e-5f);
    EXPECT_NEAR(back.z, n.z, 1e-5f);
  }
  // Both angles start at 1, so reading 0 proves that a zero vector writes them and does not leave
  // them untouched.
  float yaw = 1, elev = 1;
  Math::ToSpherical(Vector3(0, 0, 0), yaw, elev);
  EXPECT_EQ(yaw, 0);
  EXPECT_EQ(elev, 0);
  // Yaw turns from +z toward +x.
  Math::ToSpherical(Vector3(1, 0, 0), yaw, elev);
  EXPECT_NEAR(yaw, 3.14159265f / 2, 1e-6f);
}

TEST(CameraMath, EasingShares) {
  // LerpS2 runs from the first value to the second and is past the middle at half time. LerpS3
  // runs the other way: share 0 gives the second value, 7, and share 1 the first, 3.
  EXPECT_FLOAT_EQ(Interpolation::LerpS2(0.f, 1.f, 0.5f), 0.625f);
  EXPECT_FLOAT_EQ(Interpolation::LerpS2(3.f, 7.f, 1.f), 7.f);
  EXPECT_FLOAT_EQ(Interpolation::LerpS3(3.f, 7.f, 0.f), 7.f);
  EXPECT_FLOAT_EQ(Interpolation::LerpS3(3.f, 7.f, 1.f), 3.f);
  EXPECT_FLOAT_EQ(Interpolation::EaseInOutCubic(1, 0, 10, 2), 5.f);
}

TEST(CameraMath, ConvergeNeverOvershootsAndRangesNormalise) {
  // The arguments are target, current value, time and speed. A step of 1 x 5 is longer than the
  // way left, so it lands on 1; with 0.1 x 5 the value goes from 3 to 2.5.
  EXPECT_FLOAT_EQ(Math::ConvergeToValue(1, 0, 1, 5), 1);
  EXPECT_FLOAT_EQ(Math::ConvergeToValue(1, 3, 1, 5), 1);
  EXPECT_FLOAT_EQ(Math::ConvergeToValue(1, 3, 0.1f, 5), 2.5f);
  // An empty range gives 1 where the plain formula would divide by zero.
  EXPECT_FLOAT_EQ(Math::NormalizeValueInRange(5, 2, 2), 1);
  EXPECT_FLOAT_EQ(Math::NormalizeValueInRange(9, 0, 4), 1);
  EXPECT_FLOAT_EQ(Math::DeNormalizeValueInRange(0.25f, 2, 6), 3);
  float a = -4;
  // -4 lies below -pi, so one full turn is added, giving about 2.283.
  Math::ToPIRange(a);
  EXPECT_NEAR(a, -4 + 2 * 3.14159265f, 1e-5f);
}

// The velocity is kept by the caller and passed back in on each step. 200 steps of 1/60 s are
// about 11 smoothing times of 0.3 s, and the peak is tracked because an overshoot could have
// settled again by the end.
TEST(CameraMath, SmoothDampReachesTheTargetWithoutOvershoot) {
  float v = 0, x = 0;
  float maxSeen = 0;
  for (int i = 0; i < 200; ++i) {
    x = Math::SmoothDamp(x, 10, v, 0.3f, 1e9f, 1.0f / 60);
    maxSeen = std::max(maxSeen, x);
  }
  EXPECT_LE(maxSeen, 10.f);
  EXPECT_NEAR(x, 10, 1e-3f);
  // The angle form goes the short way: from 350 to 10 degrees rises through 360.
  float av = 0;
  const float step = Math::SmoothDampAngle(350, 10, av, 0.1f, 1e9f, 1.0f / 60);
  EXPECT_GT(step, 350);
}

TEST(CameraMath, CreateInstanceTwiceGivesTheSameComponentUnderTheRoot) {
  engine::World world;
  struct Marker : engine::Behaviour {};
  Marker* a = CameraInstance::CreateInstance<Marker>("Marker");
  Marker* b = CameraInstance::CreateInstance<Marker>("Marker");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->transform()->parent()->gameObject()->name, "GameCamera");
}

TEST(CameraMath, NearPlaneCornersLieOnTheNearPlaneAtTheFieldOfView) {
  engine::World world;
  auto* cam = world.CreateObject("Cam")->AddComponent<engine::Camera>();
  cam->nearClipPlane = 0.5f;
  cam->fieldOfView = 60;
  // The field of view is the full vertical angle, so half of 60 degrees gives 0.5 x tan 30 =
  // 0.289. The camera sits unturned at the origin, which lets world coordinates be compared
  // directly.
  const float halfH = 0.5f * std::tan(30 * Math::Deg2Rad);
  const float halfW = halfH * cam->aspect();
  for (const Vector3& c : Math::GetNearPlanePoints(*cam)) {
    EXPECT_NEAR(c.z, 0.5f, 1e-4f);
    EXPECT_NEAR(std::fabs(c.y), halfH, 1e-4f);
    EXPECT_NEAR(std::fabs(c.x), halfW, 1e-4f);
  }
}

TEST(CameraFiles, CopyReadAndNameHelpers) {
  using Game::Character::Utils::IO;
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(BAYSIDE_BINARY_DIR) / "camera-io-test";
  // Leftovers of an earlier run would break the checks that expect a missing file.
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  const std::string a = (dir / "a.TXT").string(), b = (dir / "sub" / "b.txt").string();
  EXPECT_FALSE(IO::ReadTextFile(a).has_value());
  EXPECT_FALSE(IO::CopyFile(a, b, true)) << "missing source";
  ASSERT_TRUE(IO::WriteTextFile(a, "one"));
  EXPECT_TRUE(IO::CopyFile(a, b, false));
  // The source now differs from the copy, so b still reading "one" proves that the refused copy
  // left it alone.
  IO::WriteTextFile(a, "two");
  EXPECT_FALSE(IO::CopyFile(a, b, false)) << "exists, no overwrite";
  EXPECT_EQ(IO::ReadTextFile(b), "one");
  EXPECT_TRUE(IO::CopyFile(a, b, true));
  EXPECT_EQ(IO::ReadTextFile(b), "two");
  IO::CopyDirs(dir.string(), (dir.parent_path() / "camera-io-copy").string());
  EXPECT_TRUE(IO::FileExists((dir.parent_path() / "camera-io-copy" / "sub" / "b.txt").string()));
  IO::DeleteDir((dir.parent_path() / "camera-io-copy").string());
  EXPECT_FALSE(fs::exists(dir.parent_path() / "camera-io-copy"));
  // The extension comes back in lower case although the file is named a.TXT.
  EXPECT_EQ(IO::GetExtension(a), ".txt");
  EXPECT_EQ(IO::GetFileNameWithoutExtension(a), "a");
  EXPECT_EQ(IO::ConvertFileSeparators("x\\y\\z.json"), "x/y/z.json");
  EXPECT_TRUE(IO::DeleteFile(a));
  EXPECT_FALSE(IO::DeleteFile(a));
  EXPECT_FALSE(IO::WriteTextFile((dir / "missing" / "c.txt").string(), "x")) << "a failed write is reported";
}

}  // namespace
