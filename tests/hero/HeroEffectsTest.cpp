/*
 * Checks effects that follow the hero's state from objects of their own: speed lines, flight
 * particles and the underwater look. SetUp adds the player facade first, then SpawnPlayer creates
 * the hero. The tests set the state directly or call the effect's own methods instead of making
 * him run or fly, so each result rests on one known input.
 */
#include <string>

#include "core/UnderwaterEffect.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "hero/Player.h"
#include "hero/PlayerSurfaceSensor.h"
#include "hero/SpeedEffect.h"
#include "hero/VFXTriggerableOnFly.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/hero/HeroFixture.h"
#include "tests/testing/CaseName.h"

namespace hero_test {
namespace {

using Game::GlobalComponent::UnderwaterEffect;

// The hero as the game has him: reached through the player facade.
class HeroEffects : public HeroFixture {
 protected:
  void SetUp() override {
    HeroFixture::SetUp();
    rt.world().CreateObject("PlayerInteractionsManager")->AddComponent<PlayerInteractionsManager>();
  }
  // Unlike SpawnHero, this adds no CommandDriver and does not set the hero remote. It fills in
  // hero and body but leaves controller, human and driver null, so helpers such as Stick or
  // InBaseState must not be used after it.
  Player* SpawnPlayer(const Vector3& at) {
    hero = engine::Instantiate(engine::Templates::Get("Hero"), at, engine::math::Euler(0, 0, 0));
    body = hero->GetComponent<engine::Rigidbody>();
    rt.StepFrames(3);
    return hero->GetComponent<Player>();
  }
};

struct SpeedCase {
  float speed;
  float z;
};

class SpeedLines : public HeroEffects, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedLines, ComeCloserWithTheHerosSpeed) {
  FlatGround();
  SpawnPlayer(Vector3(0));
  engine::SceneObject* o = rt.world().CreateObject("SpeedLines");
  o->transform()->SetLocalPosition({0.5f, -0.2f, 0});
  auto* effect = o->AddComponent<SpeedEffect>();
  engine::SceneObject* line = rt.world().CreateObject("Line", o->transform());
  line->transform()->SetLocalPosition({2, 1, 10});
  effect->lines.emplace_back(line);

  // No step runs between setting the velocity and Update, so drag or the hero's own movement
  // cannot change the speed under test.
  body->SetVelocity({0, 0, GetParam().speed});
  effect->Update();
  EXPECT_NEAR(o->transform()->localPosition().z, GetParam().z, 1e-5f);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 0.5f);
  EXPECT_FLOAT_EQ(o->transform()->localPosition().y, -0.2f);
  const engine::Vector3 lp = line->transform()->localPosition();
  EXPECT_FLOAT_EQ(lp.x, 2);
  EXPECT_EQ(line->activeSelf(), GetParam().speed > effect->velocityForEnableEffect) << "lines only at speed";
  if (GetParam().speed > effect->velocityForEnableEffect) {
    EXPECT_NEAR(lp.z, 10, 0.5f + 1e-5f);
    const engine::Vector3 e = engine::math::EulerAngles(o->transform()->rotation());
    // Folds the angle around zero: 359.7 degrees counts as -0.3, within the limit.
    const float roll = e.z > 180 ? e.z - 360 : e.z;
    EXPECT_LE(std::abs(roll), 0.5f + 1e-4f);
  }
  // A hero switched off leaves the lines at their far end.
  hero->SetActive(false);
  effect->Update();
  EXPECT_FLOAT_EQ(o->transform()->localPosition().z, -8);
  EXPECT_FALSE(line->activeSelf()) << "and off";
}

// The depths fit a straight line from -8 at speed 5 to -4 at speed 20, held at both ends: 12.5 is
// halfway, so -8 + 0.5 * 4 = -6.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedLines,
                         ::testing::Values(SpeedCase{3, -8}, SpeedCase{5, -8}, SpeedCase{12.5f, -6}, SpeedCase{20, -4},
                                           SpeedCase{35, -4}),
                         [](const auto& info) { return testing_support::CaseName("At", info.param.speed); });

TEST_F(HeroEffects, FlightParticlesStopWhenTheHeroIsSwitchedOff) {
  FlatGround();
  SpawnPlayer(Vector3(0));
  engine::SceneObject* o = rt.world().CreateObject("FlyTrail");
  auto* vfx = o->AddComponent<VFXTriggerableOnFly>();
  auto* ps = rt.world().CreateObject("Trail", o->transform())->AddComponent<engine::ParticleSystem>();
  vfx->ParticleSystems.emplace_back(ps);
  rt.StepFrames(2);
  EXPECT_FALSE(ps->isEmitting()) << "stopped before the first frame while the hero walks";
  vfx->StartParticles();
  EXPECT_TRUE(ps->isEmitting());
  // No frame is stepped before the checks, so the stop has to come from the switching off itself.
  hero->SetActive(false);
  EXPECT_FALSE(vfx->Playing());
  EXPECT_FALSE(ps->isEmitting());
  // Gone with its object, it leaves no handler behind on the hero.
  hero->SetActive(true);
  engine::World::Get().DestroyImmediate(o);
  // Passes by not crashing: a handler left behind would run here for a destroyed component.
  hero->SetActive(false);
}

TEST_F(HeroEffects, TheHerosSensorReportsTheWaterSurfaceToTheUnderwaterLook) {
  // No camera: the look keeps the last report for the test to read.
  auto* underwater = rt.world().CreateObject("Underwater")->AddComponent<UnderwaterEffect>();
  Box("Pool Floor", Vector3(0, -4, 0), Vector3(20, 1, 20));
  // The object sits at 0.4 but its collider's top is at -2 + 4 / 2 = 0, so the depth expected
  // below is the object's height, not the top of the box.
  Water(Vector3(0, -2, 0), Vector3(20, 4, 20), 0.4f);
  SpawnPlayer(Vector3(0, -1, 0));
  ASSERT_TRUE(hero->GetComponentInChildren<PlayerSurfaceSensor>()->InWater());
  EXPECT_FLOAT_EQ(underwater->depth, 0.4f);
}

}  // namespace
}  // namespace hero_test
