#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/hero/HeroFixture.h"

#include <cmath>

namespace hero_test {
namespace {

using Locomotion = HeroFixture;

struct SpeedCase {
  const char* name;
  float deflection;
  bool sprint;
  float clipSpeed;  // metres per second of the clip the blend settles on
};

class LocomotionSpeed : public HeroFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(LocomotionSpeed, MovesAtTheClipsSpeed) {
  const SpeedCase& c = GetParam();
  FlatGround();
  SpawnHero(Vector3(0, 0, 0));
  Stick(Vector3(0, 0, 1), c.deflection, c.sprint);
  Seconds(1.0f);
  const Vector3 start = Position();
  Seconds(1.0f);
  const Vector3 moved = Position() - start;
  EXPECT_NEAR(moved.z, c.clipSpeed, c.clipSpeed * 0.05f);
  EXPECT_NEAR(moved.x, 0, 0.05f);
  EXPECT_NEAR(Position().y, 0, 0.05f) << "root motion never lifts the body off flat ground";
  EXPECT_TRUE(controller->AnimOnGround());
}

INSTANTIATE_TEST_SUITE_P(Clips, LocomotionSpeed,
                         ::testing::Values(SpeedCase{"Walk", 0.5f, false, 1.5f}, SpeedCase{"Run", 1.0f, false, 4.0f},
                                           SpeedCase{"Sprint", 1.0f, true, 7.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hero_test
