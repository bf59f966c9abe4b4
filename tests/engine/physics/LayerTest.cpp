/*
 * Checks how layer names, the matrix of colliding layers and layer masks are read from JSON, and
 * what happens when that JSON is bad. LoadLayerSettings refuses bad text by throwing a DataError,
 * while ApplyLayerFile and the start of a Runtime log the problem and carry on with built-in
 * layers. Names, matrix and data path are shared by the whole process, so tests without the
 * fixture reset what they depend on, and those that move the data path set it again at the end.
 */
#include <filesystem>
#include <fstream>

#include "PhysicsFixture.h"
#include "engine/app/Application.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/reflect/Codec.h"
#include "tests/testing/Testing.h"

namespace physics_test {

class LayerTest : public PhysicsFixture {};

TEST_F(LayerTest, NamesAndFixedNumbersComeFromData) {
  // Scenes and masks can store layers by number, so a renumbering must fail here.
  // BrokenLayerFileTest expects the same numbers for Player and MiniMap from the built-in layers.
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
  // An unknown layer counts as ignored, so the result of a failed NameToLayer can be passed on and
  // simply meets nothing.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(-1, 0));
}

struct BadLayers {
  const char* name;
  const char* text;
  // A fragment that must occur in the error text, next to the file's path.
  const char* message;
};

class BadLayerFileTest : public ::testing::TestWithParam<BadLayers> {};

TEST_P(BadLayerFileTest, IsRefusedWithAClearMessageAndChangesNothing) {
  using namespace engine::physics::detail;
  engine::Layers::ResetDefaults();
  ResetLayerMatrix();
  // A mark that differs from the reset matrix. If a refused file reset or replaced the matrix,
  // this pair would collide again.
  SetLayersCollide(0, 4, false);
  try {
    LoadLayerSettings(GetParam().text, "physics/layers.json");
    // Reached when no exception came; it fails the test and leaves it at once.
    FAIL() << "accepted";
  } catch (const engine::reflect::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("physics/layers.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
  // The UnknownNameInPair file names layer 8 correctly before its bad pair. A loader that applied
  // names as it read them would leave "Terrain" here, so the whole file has to be checked before
  // anything is stored.
  EXPECT_EQ(engine::Layers::LayerToName(8), "");
  EXPECT_FALSE(LayersCollide(0, 4));
  EXPECT_TRUE(LayersCollide(0, 1));
}

// Layers run from 0 to 31, one for each bit of a mask, which makes 32 the first number out of
// range.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLayerFileTest,
    ::testing::Values(BadLayers{"NotJson", "{ layers", "not valid JSON"},
                      BadLayers{"LayerOutOfRange", R"({"layers": {"32": "Far"}})", "not a layer number"},
                      BadLayers{"LayerNotANumber", R"({"layers": {"eight": "Terrain"}})", "not a layer number"},
                      BadLayers{"UnknownNameInPair",
                                R"({"layers": {"8": "Terrain"}, "ignoreCollisions": [["Terrain", "Lava"]]})",
                                "\"Lava\""},
                      BadLayers{"PairOfThree", R"({"ignoreCollisions": [["Default", "Water", "UI"]]})", "not a pair"},
                      BadLayers{"UnknownKey", R"({"layers": {"8": "Terrain"}, "ignoreColisions": []})",
                                "unknown key \"ignoreColisions\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerFileMissing, LeavesTheBuiltInNamesAndSaysSo) {
  // A runtime whose data folder has no physics settings still starts.
  testing_support::LogCapture logs;
  const char* old = getenv("BAYSIDE_DATA");
  // Copied, because the text getenv points to may change with later calls that touch the
  // environment.
  const std::string keep = old ? old : "";
  engine::app::Application::SetDataPath("/nonexistent-data-folder");
  {
    // Created after the log capture, so that messages from its start are caught, and gone before
    // the data path changes again.
    engine::Runtime rt;
    EXPECT_TRUE(logs.Contains("physics/layers.json"));
    EXPECT_EQ(engine::Layers::NameToLayer("Default"), 0);
  }
  // Without the variable set, the path goes to the data folder fixed at build time.
  engine::app::Application::SetDataPath(keep.empty() ? BAYSIDE_DATA_DIR : keep);
}

struct BrokenFile {
  const char* name;
  const char* text;
};

class BrokenLayerFileTest : public ::testing::TestWithParam<BrokenFile> {};

// Whatever is wrong with the file, the shipped scenes' layers are there and say so in the log.
TEST_P(BrokenLayerFileTest, FallsBackToTheBuiltInLayersWithTheirPairs) {
  using namespace engine::physics::detail;
  testing_support::LogCapture logs;
  // Drops names left by earlier tests, so the ones checked below have to come from ApplyLayerFile.
  engine::Layers::ResetDefaults();
  const std::string text = GetParam().text;
  // Must not throw, whatever the text holds: the problem goes to the log and the built-in layers
  // are put in place.
  ApplyLayerFile(&text, "physics/layers.json");
  EXPECT_TRUE(logs.Contains("physics/layers.json"));
  EXPECT_TRUE(logs.Contains("built-in layers"));
  EXPECT_EQ(engine::Layers::NameToLayer("Character"), 9);
  EXPECT_EQ(engine::Layers::NameToLayer("Player"), 13);
  EXPECT_EQ(engine::Layers::NameToLayer("MiniMap"), 21);
  // The built-in set brings its ignored pairs along with its names. With names alone, UI would
  // collide with Default, layer 0.
  EXPECT_FALSE(LayersCollide(engine::Layers::NameToLayer("UI"), 0));
  EXPECT_TRUE(LayersCollide(engine::Layers::NameToLayer("AmbiantSound"), engine::Layers::NameToLayer("Player")));
  EXPECT_TRUE(LayersCollide(engine::Layers::NameToLayer("Character"), engine::Layers::NameToLayer("Terrain")));
}

// The last two are valid JSON and fail on their content: a misspelt key, and an array where an
// object is needed.
INSTANTIATE_TEST_SUITE_P(Files, BrokenLayerFileTest,
                         ::testing::Values(BrokenFile{"Empty", ""}, BrokenFile{"Whitespace", "  \n"},
                                           BrokenFile{"UnknownKey", R"({"layer": {"8": "Terrain"}})"},
                                           BrokenFile{"NotAnObject", "[1, 2]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayerFileEmpty, TheGameStillPlaysOnTheBuiltInLayers) {
  // An empty file in a data folder of its own: the runtime starts, objects take
  // the shipped layers, and a body on one of them lands on the ground.
  const std::string dir = std::string(BAYSIDE_BINARY_DIR) + "/layer-file-empty";
  // Makes the parent folders too and accepts ones left by an earlier run.
  std::filesystem::create_directories(dir + "/physics");
  { std::ofstream(dir + "/physics/layers.json"); }
  engine::app::Application::SetDataPath(dir);
  {
    testing_support::LogCapture logs;
    engine::Runtime rt;
    EXPECT_TRUE(logs.Contains("physics/layers.json"));
    auto* ground = rt.world().CreateObject("Ground");
    ground->SetLayer("Terrain");
    // The box is 1 m high and centred at -0.5, so its top lies at y 0.
    ground->transform()->SetPosition(engine::Vector3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->size = engine::Vector3(20, 1, 20);
    auto* hero = rt.world().CreateObject("Hero");
    hero->SetLayer("Player");
    hero->transform()->SetPosition(engine::Vector3(0, 3, 0));
    hero->AddComponent<engine::SphereCollider>()->radius = 0.5f;
    hero->AddComponent<engine::Rigidbody>();
    // The 2.5 m fall takes about 0.7 s, and the rest is time to settle with the centre one radius,
    // 0.5, above the ground.
    rt.StepSeconds(2);
    EXPECT_NEAR(hero->transform()->position().y, 0.5f, 0.05f);
  }
  // The path outlives the runtime, and later tests need the real data folder.
  engine::app::Application::SetDataPath(BAYSIDE_DATA_DIR);
}

struct MaskCase {
  const char* name;
  const char* json;
  std::uint32_t mask;
};

// Built on the physics fixture because turning names into bits needs the layers to be loaded.
class LayerMaskReadTest : public PhysicsFixture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LayerMaskReadTest, ReadsNumbersNamesAndListsAndWritesNamesBack) {
  engine::LayerMask m;
  // File, object and field being read, which error messages use to say where a bad value is.
  engine::reflect::ReadContext c{"templates/Hero.json", "Hero", "GroundLayerMask"};
  engine::reflect::Codec<engine::LayerMask>::Read(engine::Json::parse(GetParam().json), m, c);
  EXPECT_EQ(m.value, GetParam().mask);
  engine::LayerMask back;
  // Checks the round trip by value, without fixing the form that Write chooses.
  engine::reflect::Codec<engine::LayerMask>::Read(engine::reflect::Codec<engine::LayerMask>::Write(m, {}), back, c);
  EXPECT_EQ(back.value, m.value);
}

// A bare number is the mask itself, not a layer: 257 is 1 + 256, the bits of layers 0 and 8, and 8
// is the bit of layer 3. The list gives 1 + 256 + 8192 = 8449. A bit whose layer has no name must
// survive being written and read back.
INSTANTIATE_TEST_SUITE_P(Masks, LayerMaskReadTest,
                         ::testing::Values(MaskCase{"Number", "257", 257u}, MaskCase{"Everything", "-1", 0xFFFFFFFFu},
                                           MaskCase{"OneName", R"("Terrain")", 1u << 8},
                                           MaskCase{"List", R"(["Default", "Terrain", "Player"])",
                                                    1u | 1u << 8 | 1u << 13},
                                           MaskCase{"Nothing", "[]", 0u}, MaskCase{"UnnamedLayer", "8", 8u}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerTest, AMaskWithAnUnknownNameIsRefusedNamingTheFileAndTheField) {
  // 4294967296 is 2^32, one more than a mask can hold, and would become 0 if cut to 32 bits. A
  // number inside a list is refused as well, since it could mean either a layer or a mask.
  for (const char* bad : {R"(["Default", "Lava"])", R"("Lava")", "true", "4294967296", R"([3])"}) {
    engine::LayerMask m;
    engine::reflect::ReadContext c{"templates/Hero.json", "Hero", "GroundLayerMask"};
    try {
      engine::reflect::Codec<engine::LayerMask>::Read(engine::Json::parse(bad), m, c);
      // Records the failure without leaving the test, so the remaining inputs are still tried.
      ADD_FAILURE() << "accepted " << bad;
    } catch (const engine::reflect::DataError& e) {
      EXPECT_NE(std::string(e.what()).find("templates/Hero.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("GroundLayerMask"), std::string::npos) << e.what();
    }
  }
}

}  // namespace physics_test
