/*
 * Checks how the sensors tell ground from water and when a body in water starts to drown. The
 * surface tests place a sensor, report water volumes to it by calling its trigger handlers
 * directly, then call CheckSurface and read the flags and heights. The drowning cases instead let
 * the runtime step a character sensor, with a recording entity standing in for the character.
 * Bodies entered by hand are mostly kept far from the volumes, so the physics adds no trigger
 * events of its own.
 */
#include "combat/HitEntity.h"
#include "engine/physics/Collider.h"
#include "hero/CharacterWaterSensor.h"
#include "hero/SurfaceSensor.h"
#include "engine/render/ParticleSystem.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

class SensorTest : public HeroFixture {
 protected:
  SurfaceSensor* Sensor(const Vector3& at) {
    engine::SceneObject* o = rt.world().CreateObject("Sensor");
    o->transform()->SetPosition(at);
    auto* s = o->AddComponent<SurfaceSensor>();
    s->SurfaceLayerMask = engine::AllLayers;
    // Long enough for a sensor at height 2.5 to find water at height 0.
    s->CheckingRayLenght = 3;
    return s;
  }
};

TEST_F(SensorTest, WaterVolumesCountOnceAndNeverBelowZero) {
  engine::SceneObject* pond = Water(Vector3(0, -2, 0), Vector3(10, 4, 10), 0.5f);
  engine::SceneObject* sea = Water(Vector3(30, -2, 0), Vector3(10, 4, 10), -0.2f);
  auto* pondCollider = pond->GetComponent<engine::Collider>();
  auto* seaCollider = sea->GetComponent<engine::Collider>();
  SurfaceSensor* s = Sensor(Vector3(100, 100, 100));

  s->OnTriggerEnter(pondCollider);
  s->OnTriggerEnter(pondCollider);  // a second collider of ours in the same volume
  EXPECT_EQ(s->waterTriggersCount, 1);
  EXPECT_FLOAT_EQ(s->CurrWaterSurfaceHeight(), 0.5f);
  s->OnTriggerEnter(seaCollider);
  EXPECT_EQ(s->waterTriggersCount, 2);
  // The volume entered last gives the height, even though the pond's 0.5 is higher.
  EXPECT_FLOAT_EQ(s->CurrWaterSurfaceHeight(), -0.2f);

  s->OnTriggerExit(seaCollider);
  s->OnTriggerExit(pondCollider);
  // The pond has already been left, so this repeated exit must leave the count at 0 and not take
  // it to -1.
  s->OnTriggerExit(pondCollider);
  EXPECT_EQ(s->waterTriggersCount, 0);
  s->CheckSurface();
  EXPECT_FALSE(s->InWater());

  s->OnTriggerEnter(s->GetComponent<engine::Collider>());  // not water: ignored
  EXPECT_EQ(s->waterTriggersCount, 0);
}

TEST_F(SensorTest, ARoofAboveWaterIsGroundAndWaterAtOnce) {
  Water(Vector3(0, -2, 0), Vector3(20, 4, 20), 0);
  Box("Deck", Vector3(0, 1.0f, 0), Vector3(4, 0.2f, 4));
  Box("Roof", Vector3(0, 2.0f, 0), Vector3(4, 0.2f, 4));
  // Below the sensor lie the roof top at 2.1, the deck top at 1.1 and the water at 0. Solid hits
  // and water are judged separately, so the roof does not hide the water.
  SurfaceSensor* s = Sensor(Vector3(0, 2.5f, 0));
  s->CheckSurface();
  EXPECT_TRUE(s->AboveGround());
  EXPECT_TRUE(s->AboveWater());
  EXPECT_FALSE(s->InWater());
  EXPECT_FLOAT_EQ(s->CurrGroundSurfaceHeight(), 2.1f) << "the highest solid hit";
  EXPECT_FLOAT_EQ(s->CurrWaterSurfaceHeight(), 0.0f);
}

TEST_F(SensorTest, NothingBelowReadsAsNoSurface) {
  SurfaceSensor* s = Sensor(Vector3(0, 50, 0));
  s->CheckSurface();
  EXPECT_FALSE(s->AboveGround());
  EXPECT_FALSE(s->AboveWater());
  // With nothing hit, both heights fall back to the shared default, so a caller should check the
  // flags before using a height.
  EXPECT_FLOAT_EQ(s->CurrGroundSurfaceHeight(), WaterSensor::defaultSurfaceHeight);
  EXPECT_FLOAT_EQ(s->CurrWaterSurfaceHeight(), WaterSensor::defaultSurfaceHeight);
}

TEST_F(SensorTest, InsideAVolumeTheRayDoesNotCountAsAboveWater) {
  engine::SceneObject* pond = Water(Vector3(0, -2, 0), Vector3(20, 4, 20), 0);
  Box("Bottom", Vector3(0, -4.5f, 0), Vector3(20, 1, 20));
  // The sensor sits at -1, inside a volume reaching from -4 to 0. The water height therefore comes
  // from the entered volume, whose surface is above the sensor.
  SurfaceSensor* s = Sensor(Vector3(0, -1, 0));
  s->OnTriggerEnter(pond->GetComponent<engine::Collider>());
  s->CheckSurface();
  EXPECT_TRUE(s->InWater());
  EXPECT_FALSE(s->AboveWater());
  EXPECT_FLOAT_EQ(s->CurrWaterSurfaceHeight(), 0.0f);
}

// Records what drowning the sensor asks for.
class Swimmer : public HitEntity {
 public:
  int drownings = 0;
  float lastWaterHeight = 0;
  void Drowning(float waterHeight, float counter) override {
    ++drownings;
    lastWaterHeight = waterHeight;
    // Checked inside the override, so it applies to each call the sensor makes.
    EXPECT_EQ(counter, 1.0f);
  }
};

struct DepthCase {
  const char* name;
  float depth;
  bool drowns;
  bool splashes;
};

// SensorTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DrowningDepth : public SensorTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DrowningDepth, DrownsOnlyFromTheDrowningDepth) {
  const DepthCase& c = GetParam();
  engine::SceneObject* pond = Water(Vector3(0, -5, 0), Vector3(20, 10, 20), 0);
  engine::SceneObject* npc = rt.world().CreateObject("Npc");
  // The surface is at 0, so a y of -depth puts the body exactly that deep.
  npc->transform()->SetPosition(Vector3(50, -c.depth, 50));  // away from the volume: the test enters it by hand
  auto* entity = npc->AddComponent<Swimmer>();
  auto* splash = npc->AddComponent<engine::ParticleSystem>();
  auto* sensor = npc->AddComponent<CharacterWaterSensor>();
  sensor->WaterEffect = splash;
  sensor->Init(entity);
  sensor->OnTriggerEnter(pond->GetComponent<engine::Collider>());
  // Set beforehand so that the shallow cases prove the sensor clears the flag; the drowning case
  // must leave it set.
  entity->IsInWater = true;
  Steps(3);
  EXPECT_EQ(entity->drownings > 0, c.drowns);
  EXPECT_EQ(entity->IsInWater, c.drowns) << "a shallow body is no longer in water";
  EXPECT_EQ(splash->emissionEnabled, c.splashes);
  if (c.drowns) {
    // The body's own height and the surface less 1.6 are the same number in this case.
    EXPECT_FLOAT_EQ(entity->lastWaterHeight, -1.6f);
  }
  // Drowning repeats on a timer. The 3 steps before and 5 after make 0.16 s, too short for a
  // second call.
  const int before = entity->drownings;
  Steps(5);  // 0.1 s: within the quarter second
  EXPECT_EQ(entity->drownings, before);
}

// The depth limit is inclusive: 1.6 drowns while 1.5 only splashes, and 0.1 does neither. The
// names become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Depths, DrowningDepth,
                         ::testing::Values(DepthCase{"AtDrowningDepth", 1.6f, true, true},
                                           DepthCase{"JustAbove", 1.5f, false, true},
                                           DepthCase{"AtTheSurface", 0.1f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hero_test
