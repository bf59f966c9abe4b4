// Falling, air control and the glide from a long fall, on the controller alone.
#include <cmath>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

struct GlideCase {
  const char* name;
  float heroY;      // over ground at 0
  float fallSpeed;  // downward, at the start
  float triggerY;   // a trigger volume's top below the hero; < 0 for none
  bool glides;
};

class GlideHeight : public HeroFixture, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(GlideHeight, GlidesOnlyFastAndHighAboveSolidGround) {
  const GlideCase& c = GetParam();
  FlatGround();
  if (c.triggerY >= 0)
    Box("Cloud", Vector3(0, c.triggerY - 0.5f, 0), Vector3(10, 1, 10))->GetComponent<engine::BoxCollider>()->isTrigger =
        true;
  SpawnHero(Vector3(0, c.heroY, 0));
  Steps(1);
  body->SetVelocity(Vector3(0, -c.fallSpeed, 0));
  Steps(2);
  EXPECT_EQ(controller->IsGliding(), c.glides);
  if (c.glides) {
    // Without a stick the glide carries the hero along his facing at the glide speed.
    EXPECT_NEAR(body->velocity().z, controller->superheroAirSpeed, 0.05f);
    EXPECT_NEAR(body->velocity().x, 0, 0.05f);
    EXPECT_LT(body->velocity().y, -controller->fallToGlideSpeed) << "the fall itself is left to gravity";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GlideHeight,
                         ::testing::Values(GlideCase{"HighAndFastGlides", 40, 12, -1, true},
                                           GlideCase{"TooCloseToTheGroundNeverGlides", 4, 12, -1, false},
                                           GlideCase{"ATriggerVolumeBelowIsNoGround", 40, 12, 37, true},
                                           GlideCase{"ASlowFallDoesNotGlide", 40, 6, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AirControlCase {
  const char* name;
  bool useGravityMults;
  float fallGravityMultiplier;
  bool steers;
  float gravityFactor;  // of the plain fall speed
};

class AirControl : public HeroFixture, public ::testing::WithParamInterface<AirControlCase> {};

TEST_P(AirControl, GravityMultipliersTradeTheAirControlForTheirOwnFall) {
  const AirControlCase& c = GetParam();
  SpawnHero(Vector3(0, 50, 0));
  controller->useGravityMults = c.useGravityMults;
  controller->fallGravityMultiplier = c.fallGravityMultiplier;
  // The body keeps facing +z, so the stick's sideways pull shows on its own.
  controller->advancedSettings.stationaryTurnSpeed = controller->advancedSettings.movingTurnSpeed = 0;
  driver->command.camMove = Vector3(1, 0, 0);
  Seconds(0.4f);
  const engine::Vector3 v = body->velocity();
  if (c.steers)
    EXPECT_GT(v.x, 2.0f);
  else
    EXPECT_NEAR(v.x, 0, 0.05f);
  EXPECT_NEAR(-v.y, 9.81f * 0.4f * c.gravityFactor, 0.4f);
  EXPECT_FALSE(controller->IsGliding());
}

INSTANTIATE_TEST_SUITE_P(Table, AirControl,
                         ::testing::Values(AirControlCase{"DefaultSteersAndAddsNoGravity", false, 2, true, 1},
                                           AirControlCase{"MultipliersNoSteeringDoubleGravity", true, 2, false, 2},
                                           AirControlCase{"MultipliersOfOneNoSteeringPlainFall", true, 1, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hero_test
