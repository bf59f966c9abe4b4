#include "PhysicsFixture.h"
#include "engine/app/Application.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/reflect/Codec.h"
#include "tests/testing/Testing.h"

namespace physics_test {

class LayerTest : public PhysicsFixture {};

TEST_F(LayerTest, NamesAndFixedNumbersComeFromData) {
  EXPECT_EQ(Layers::NameToLayer("MiniMap"), 21);
  EXPECT_EQ(Layers::NameToLayer("Terrain"), 8);
  EXPECT_EQ(Layers::NameToLayer("SmallDynamic"), 12);
  EXPECT_EQ(Layers::NameToLayer("Player"), 13);
  for (const char* name :
       {"Character", "SmallDynamic", "BigDynamic", "SimpleStaticObject", "ComplexStaticObject", "Terrain", "Water",
        "Player", "Racer", "PlayerRacer", "Untweakable", "MiniMap", "AmbiantSound", "CollisionSensor"})
    EXPECT_GE(Layers::NameToLayer(name), 0) << name;
  EXPECT_EQ(Layers::NameToLayer("NoSuchLayer"), -1);
  // The ambient-sound zones meet the player and nothing else.
  const int ambient = Layers::NameToLayer("AmbiantSound");
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(ambient, Layers::NameToLayer("Player")));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(ambient, Layers::NameToLayer("Default")));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(-1, 0));
}

struct BadLayers {
  const char* name;
  const char* text;
  const char* message;
};

class BadLayerFileTest : public ::testing::TestWithParam<BadLayers> {};

TEST_P(BadLayerFileTest, IsRefusedWithAClearMessageAndChangesNothing) {
  using namespace engine::physics::detail;
  engine::Layers::ResetDefaults();
  ResetLayerMatrix();
  SetLayersCollide(0, 4, false);
  try {
    LoadLayerSettings(GetParam().text, "physics/layers.json");
    FAIL() << "accepted";
  } catch (const engine::reflect::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("physics/layers.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
  EXPECT_EQ(engine::Layers::LayerToName(8), "");
  EXPECT_FALSE(LayersCollide(0, 4));
  EXPECT_TRUE(LayersCollide(0, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadLayerFileTest,
    ::testing::Values(BadLayers{"NotJson", "{ layers", "not valid JSON"},
                      BadLayers{"LayerOutOfRange", R"({"layers": {"32": "Far"}})", "not a layer number"},
                      BadLayers{"LayerNotANumber", R"({"layers": {"eight": "Terrain"}})", "not a layer number"},
                      BadLayers{"UnknownNameInPair",
                                R"({"layers": {"8": "Terrain"}, "ignoreCollisions": [["Terrain", "Lava"]]})",
                                "\"Lava\""},
                      BadLayers{"PairOfThree", R"({"ignoreCollisions": [["Default", "Water", "UI"]]})", "not a pair"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerFileMissing, LeavesTheBuiltInNamesAndSaysSo) {
  // A runtime whose data folder has no physics settings still starts.
  testing_support::LogCapture logs;
  const char* old = getenv("BAYSIDE_DATA");
  const std::string keep = old ? old : "";
  engine::app::Application::SetDataPath("/nonexistent-data-folder");
  {
    engine::Runtime rt;
    EXPECT_TRUE(logs.Contains("physics/layers.json"));
    EXPECT_EQ(engine::Layers::NameToLayer("Default"), 0);
  }
  engine::app::Application::SetDataPath(keep.empty() ? BAYSIDE_DATA_DIR : keep);
}

}  // namespace physics_test
